// A screen reader names each input control by its accessible name; a control without one, or two
// controls of a window with the same one, cannot be told apart by a user who does not see them.
#include "app/ProgramState.h"
#include "app/Splash.h"
#include "export/BrowsWindow.h"
#include "info/AboutWindow.h"
#include "info/WhatsNewWindow.h"
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"
#include "reference/DataControl.h"
#include "reference/RegionsWindow.h"
#include "register/MainWindow.h"
#include "search/SearchWindows.h"
#include "search/SelectionWindow.h"
#include "testsupport/ScriptedMessageBox.h"
#include "testsupport/TestDatabase.h"
#include "word/DocumentViewer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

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

    Program()
    {
        db.exec("INSERT INTO oblasti VALUES (1, 'Чуйская'), (2, 'Ошская')");
        db.exec("INSERT INTO raion VALUES (11, 'Сокулук', 1), (21, 'Кара-Суу', 2)");
        db.open(state.cnBase);
        state.programFolder = QString::fromStdString(TestSupport::utf8(db.folder()));
        state.browseFlag = true;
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
         auto window =
             std::make_unique<Export::BrowsWindow>(p.state, p.box, p.viewer, [] { return std::uint64_t{1}; });
         window->load();
         return window;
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
    // Buttons whose captions are English (as the windows' layouts give them) are read out in
    // Russian; "OK" needs no translation.
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QCheckBox *>(button) || hasCyrillic(button->text()) || button->text() == "OK" ||
            isPartOfAnotherControl(button, window.get()) || !button->isVisibleTo(window.get()))
            continue;
        EXPECT_TRUE(hasCyrillic(button->accessibleName()))
            << button->objectName().toStdString() << " \"" << button->text().toStdString()
            << "\" has no Russian accessible name";
    }
    if (GetParam().name != std::string("frmSplash") && GetParam().name != std::string("frmAbout")) {
        EXPECT_GT(controls, 0) << "the walk found no input control";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, AccessibleNamesTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });
