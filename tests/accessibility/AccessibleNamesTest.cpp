// A screen reader names each input control by its accessible name; a control without one, or two
// controls of a window with the same one, cannot be told apart by a user who does not see them.
#include "app/Captions.h"
#include "app/ProgramState.h"
#include "app/Splash.h"
#include "changes/ChangeLogWindow.h"
#include "export/BrowsWindow.h"
#include "info/AboutWindow.h"
#include "info/WhatsNewWindow.h"
#include "options/SettingsWindow.h"
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"
#include "reference/DataControl.h"
#include "reference/RegionsWindow.h"
#include "register/ChangesElsewhere.h"
#include "register/MainWindow.h"
#include "register/OrderAssignmentWindow.h"
#include "reports/StatisticsWindow.h"
#include "search/SearchWindows.h"
#include "search/SelectionWindow.h"
#include "settings/InstallationSettings.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"
#include "word/DocumentViewer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class NoViewer : public Word::DocumentViewer {
public:
    void open(const QString &) override {}
};

// One database and program state for whichever window a case opens.
struct Program {
    TestSupport::TestDatabase db{5};
    App::ProgramState state;
    TestSupport::ScriptedMessageBox box;
    Register::ChildWindows children;
    NoViewer viewer;
    std::unique_ptr<Platform::Registry> registry = Platform::systemRegistry();
    std::unique_ptr<Platform::ProgramLauncher> launcher = Platform::systemLauncher();
    // Windows a case opens before the one it checks (frmVibor needs the register loaded).
    std::vector<std::unique_ptr<QWidget>> keep;
    std::unique_ptr<Settings::InstallationSettings> settings;
    Register::ChangesElsewhere elsewhere{state.cnBase};

    Program()
    {
        db.exec("INSERT INTO oblasti VALUES (1, 'Чуйская'), (2, 'Ошская')");
        db.exec("INSERT INTO raion VALUES (11, 'Сокулук', 1), (21, 'Кара-Суу', 2)");
        db.open(state.cnBase);
        state.programFolder = QString::fromStdString(TestSupport::utf8(db.folder()));
        children.endProgram = [] {};
        Search::installSearch(children, state, box);
    }

    std::unique_ptr<QWidget> registerWindow()
    {
        auto window = std::make_unique<Register::MainWindow>(state, box, children);
        window->loadWindow();
        return window;
    }
};

struct WindowCase {
    const char *name;
    std::function<std::unique_ptr<QWidget>(Program &)> open;
};

const WindowCase kWindows[] = {
    {"frmSplash", [](Program &) { return std::make_unique<App::Splash>(); }},
    {"frmKerlan", [](Program &p) { return p.registerWindow(); }},
    {"frmVibor",
     [](Program &p) -> std::unique_ptr<QWidget> {
         p.keep.push_back(p.registerWindow());
         return std::make_unique<Search::SelectionWindow>(p.state, p.box);
     }},
    {"frmBrows",
     [](Program &p) -> std::unique_ptr<QWidget> {
         p.keep.push_back(p.registerWindow());
         auto window = std::make_unique<Export::BrowsWindow>(p.state, p.box, p.viewer, [] { return std::uint64_t{1}; });
         window->load();
         return window;
     }},
    {"frmStat",
     [](Program &p) -> std::unique_ptr<QWidget> {
         auto window = std::make_unique<Reports::StatisticsWindow>(
             p.state, p.box, p.viewer, [] { return std::uint64_t{1}; }, nullptr);
         window->load();
         return window;
     }},
    {"frmPrikazAll",
     [](Program &p) -> std::unique_ptr<QWidget> {
         p.keep.push_back(p.registerWindow());
         auto window = std::make_unique<Register::OrderAssignmentWindow>(p.state, p.box, nullptr);
         window->load();
         return window;
     }},
    {"frmLog",
     [](Program &p) -> std::unique_ptr<QWidget> {
         return std::make_unique<Changes::ChangeLogWindow>(p.state.cnBase, p.box, p.elsewhere, std::nullopt);
     }},
    {"frmNastr",
     [](Program &p) -> std::unique_ptr<QWidget> {
         p.settings = std::make_unique<Settings::InstallationSettings>(
             p.state.programFolder, p.state.programFolder + QStringLiteral("/Kerlan.conf"));
         return std::make_unique<Options::SettingsWindow>(*p.settings, p.box, nullptr);
     }},
    {"frmNew", [](Program &p) { return std::make_unique<Info::WhatsNewWindow>(p.box); }},
    {"frmAbout",
     [](Program &p) {
         return std::make_unique<Info::AboutWindow>(
             p.box, Info::SystemInfoPlatform{*p.registry, *p.launcher, &Info::fileExists});
     }},
    {"frmObl",
     [](Program &p) -> std::unique_ptr<QWidget> {
         auto window = std::make_unique<Reference::RegionsWindow>(p.state.cnBase, p.box);
         window->loadWindow();
         return window;
     }},
};

// The parts of a compound control (a list's popup and its edit field, a grid's headers, a menu
// bar's overflow button, a scroll area's own scroll bars) are named by the control they belong to.
bool isPartOfAnotherControl(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractItemView *>(p) ||
            qobject_cast<const QMenuBar *>(p))
            return true;
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p);
            area && (w == area->horizontalScrollBar() || w == area->verticalScrollBar()))
            return true;
    }
    return false;
}

bool isInputControl(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
        qobject_cast<const QTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QCheckBox *>(w) || qobject_cast<const QScrollBar *>(w) ||
        qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTabWidget *>(w))
        return true;
    // The move buttons of a data control show only arrows.
    return qobject_cast<const QAbstractButton *>(w) && qobject_cast<const Reference::DataControl *>(w->parentWidget());
}

bool hasCyrillic(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// What the accessibility bus says of a control: the name given to it, else what Qt derives (a
// button's caption). Qt on Linux reports a list's current entry as its derived name.
QString announced(QWidget *w, QAccessible::Text what)
{
    if (what == QAccessible::Name && !w->accessibleName().isEmpty())
        return w->accessibleName();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(what) : QString();
}

bool hasLetters(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// The captions that can mark an access key, by where the key is looked for: the window itself
// (its buttons, tabs, labels of fields and menu titles), then each of its menus.
std::vector<std::pair<std::string, QStringList>> accessKeyCaptions(QWidget *window)
{
    QStringList own;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (!isPartOfAnotherControl(button, window))
            own << button->text();
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy())
            own << label->text();
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            own << tabs->tabText(i);
    std::vector<std::pair<std::string, QStringList>> places;
    QList<QMenu *> menus;
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        for (QAction *title : bar->actions()) {
            own << title->text();
            if (title->menu())
                menus << title->menu();
        }
    places.emplace_back(window->objectName().toStdString(), own);
    for (QMenu *menu : menus) {
        QStringList items;
        for (QAction *item : menu->actions())
            items << item->text();
        places.emplace_back(window->objectName().toStdString() + " menu " + menu->title().toStdString(), items);
    }
    return places;
}

void PrintTo(const WindowCase &c, std::ostream *out)
{
    *out << c.name;
}

class AccessibleNamesTest : public ::testing::TestWithParam<WindowCase> {};

} // namespace

TEST_P(AccessibleNamesTest, shouldGiveEveryInputControlANameOfItsOwnWithinTheWindow)
{
    Program program;
    const std::unique_ptr<QWidget> window = GetParam().open(program);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), GetParam().name);
    QMap<QString, QString> owners; // accessible name -> object name of the control holding it
    int controls = 0;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!isInputControl(w) || isPartOfAnotherControl(w, window.get()))
            continue;
        ++controls;
        const QString name = w->accessibleName();
        const QString control = w->objectName() + " (" + w->metaObject()->className() + ")";
        EXPECT_FALSE(name.trimmed().isEmpty()) << control.toStdString() << " has no accessible name";
        if (name.isEmpty())
            continue;
        EXPECT_FALSE(owners.contains(name)) << control.toStdString() << " and " << owners.value(name).toStdString()
                                            << " share the accessible name \"" << name.toStdString() << "\"";
        owners.insert(name, control);
    }
    // Label in name: a voice-control user says what is drawn. A button's accessible name begins
    // with its caption as drawn; a caption that is not Russian (English, as the windows' layouts
    // give them; "OK" needs none) has a Russian accessible description. A field named by its
    // label has a name that begins with the label's caption.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const QString caption = App::visibleCaption(button->text());
        if (isPartOfAnotherControl(button, window.get()) || !hasLetters(caption))
            continue;
        const std::string control = button->objectName().toStdString() + " \"" + caption.toStdString() + "\"";
        EXPECT_TRUE(announced(button, QAccessible::Name).startsWith(caption))
            << control << " is announced as \"" << announced(button, QAccessible::Name).toStdString() << "\"";
        if (!hasCyrillic(caption) && caption != "OK" && !qobject_cast<QCheckBox *>(button) &&
            button->isVisibleTo(window.get())) {
            EXPECT_TRUE(hasCyrillic(announced(button, QAccessible::Description)))
                << control << " has no Russian description";
        }
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->buddy() || isPartOfAnotherControl(label->buddy(), window.get()))
            continue;
        const QString caption = App::visibleCaption(label->text());
        EXPECT_TRUE(announced(label->buddy(), QAccessible::Name).startsWith(caption))
            << label->buddy()->objectName().toStdString() << " is announced as \""
            << announced(label->buddy(), QAccessible::Name).toStdString() << "\", its label says \""
            << caption.toStdString() << "\"";
    }
    if (GetParam().name != std::string("frmSplash") && GetParam().name != std::string("frmAbout")) {
        EXPECT_GT(controls, 0) << "the walk found no input control";
    }
}

// Alt+letter reaches a control only when no other control of its window marks the same letter (and
// within a menu, no other item).
TEST_P(AccessibleNamesTest, shouldGiveNoAccessKeyToTwoControlsOfAWindow)
{
    Program program;
    const std::unique_ptr<QWidget> window = GetParam().open(program);
    ASSERT_TRUE(window);
    for (const auto &[place, captions] : accessKeyCaptions(window.get())) {
        QMap<QChar, QString> owners;
        for (const QString &caption : captions) {
            const QChar key = App::accessKey(caption);
            if (key.isNull())
                continue;
            EXPECT_FALSE(owners.contains(key))
                << place << ": \"" << caption.toStdString() << "\" and \"" << owners.value(key).toStdString()
                << "\" share Alt+" << QString(key).toStdString();
            owners.insert(key, caption);
        }
    }
}

// The keyboard reaches every button (check boxes too) and every menu and menu item by Alt+letter.
// A button that shows only a symbol (a data control's arrows) is reached by Tab.
TEST_P(AccessibleNamesTest, shouldGiveEveryButtonAndMenuAnAccessKey)
{
    Program program;
    const std::unique_ptr<QWidget> window = GetParam().open(program);
    ASSERT_TRUE(window);
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (isPartOfAnotherControl(button, window.get()) || !hasLetters(button->text()))
            continue;
        EXPECT_FALSE(App::accessKey(button->text()).isNull())
            << GetParam().name << ": " << button->objectName().toStdString() << " \"" << button->text().toStdString()
            << "\" has no access key";
    }
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        for (QAction *title : bar->actions()) {
            EXPECT_FALSE(App::accessKey(title->text()).isNull())
                << GetParam().name << ": menu \"" << title->text().toStdString() << "\" has no access key";
            if (!title->menu())
                continue;
            for (QAction *item : title->menu()->actions()) {
                if (item->isSeparator())
                    continue;
                EXPECT_FALSE(App::accessKey(item->text()).isNull())
                    << GetParam().name << ": menu item \"" << item->text().toStdString() << "\" has no access key";
            }
        }
}

// What a field holds as the user sees it: its text, or a list's entry.
static QString shownValue(QWidget *field)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit->text();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(field))
        return edit->toPlainText();
    if (auto *edit = qobject_cast<QTextEdit *>(field))
        return edit->toPlainText();
    if (auto *list = qobject_cast<QComboBox *>(field))
        return list->currentText();
    return {};
}

// The access key of a greyed-out button, like a letter no control marks, does nothing: it neither
// presses the button nor reaches the control that has the focus as typed text (nor picks a list's
// entry by its first letter).
TEST_P(AccessibleNamesTest, shouldLetTheAccessKeyOfAGreyedOutButtonDoNothing)
{
    Program program;
    const std::unique_ptr<QWidget> window = GetParam().open(program);
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())); // access keys work in the active window
    QList<QWidget *> fields;
    for (QWidget *w : window->findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
             qobject_cast<QComboBox *>(w)) &&
            !isPartOfAnotherControl(w, window.get()) && w->isVisibleTo(window.get()) && w->isEnabled())
            fields << w;
    // Each button with an access key, greyed out in turn; null: a letter no control of the window marks.
    QList<QAbstractButton *> buttons{nullptr};
    QString marked;
    const auto places = accessKeyCaptions(window.get());
    for (const QString &caption : places.front().second)
        marked += App::accessKey(caption);
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (!App::accessKey(button->text()).isNull() && !isPartOfAnotherControl(button, window.get()) &&
            button->isVisibleTo(window.get()))
            buttons << button;
    for (QAbstractButton *button : buttons) {
        QChar key = QChar(u'Ж');
        for (const QChar unmarked : QStringLiteral("ЖЩЭЮЯЦ"))
            if (!marked.contains(unmarked)) {
                key = unmarked;
                break;
            }
        const bool wasEnabled = button && button->isEnabled();
        int presses = 0;
        QMetaObject::Connection counted;
        if (button) {
            key = App::accessKey(button->text());
            button->setEnabled(false);
            counted = QObject::connect(button, &QAbstractButton::pressed, [&presses] { ++presses; });
        }
        const std::string what = (button ? button->objectName().toStdString() : std::string("no button")) + " Alt+" +
                                 QString(key).toStdString();
        for (QWidget *field : fields) {
            field->setFocus();
            const QString before = shownValue(field);
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key(key.unicode()), QString(key.toLower()), Qt::AltModifier);
            EXPECT_EQ(shownValue(field).toStdString(), before.toStdString())
                << what << " in " << field->objectName().toStdString();
        }
        EXPECT_TRUE(program.box.shown().empty()) << what << ": " << program.box.texts().join("\n").toStdString();
        if (button) {
            QObject::disconnect(counted);
            EXPECT_EQ(presses, 0) << what;
            button->setEnabled(wasEnabled);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, AccessibleNamesTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });
