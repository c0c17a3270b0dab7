// The window's controls, menus, child windows and closing.
#include "RegisterFixture.h"
#include "app/Captions.h"
#include "shared/Lookups.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>

using namespace RegisterTest;

namespace {

struct WindowTest : RegisterTestBase {
    // Uses EXPECT because an ASSERT returns without a value and cannot stand in a function that
    // returns one. After a recorded failure the caller receives null.
    QAction *action(const char *name) const
    {
        auto *a = window->findChild<QAction *>(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
};

// Looks controls up by object name, so renaming one in the window breaks this test and the others
// that find it by that name. The "&" in a caption marks the access key and is part of the compared
// text.
TEST_F(WindowTest, controlsCarryTheirNamesCaptionsAndAccessibleNames)
{
    load();
    EXPECT_EQ(window->objectName(), "frmKerlan");
    EXPECT_EQ(window->windowTitle(), "Kerlan — реестр абитуриентов, " + QDir::toNativeSeparators(state.programFolder));
    const struct {
        const char *name;
        const char *accessible;
    } inputs[] = {
        {"txtFamily", "Фамилия"},        {"txtName", "Имя"},
        {"txtOtch", "Отчество"},         {"txtKolBal", "Баллы"},
        {"cboFacultet", "Факультет"},    {"cboSpec", "Специальность"},
        {"cboLang", "Отделение"},        {"cboForm", "Форма обучения"},
        {"cboPlata", "Форма оплаты"},    {"cboPrikaz", "Номер приказа"},
        {"hBase", "Переход по записям"}, {"dbBase", "Список абитуриентов"},
    };
    for (const auto &in : inputs) {
        auto *w = window->findChild<QWidget *>(in.name);
        // Ends the test on a missing control, since the next line reads through the pointer.
        ASSERT_NE(w, nullptr) << in.name;
        EXPECT_EQ(w->accessibleName(), QString(in.accessible)) << in.name;
    }
    const struct {
        const char *name;
        const char *caption;
    } buttons[] = {{"cmdAdd", "&Добавить"},    {"cmdUpdate", "О&бновить"}, {"cmdDel", "&Удалить"},
                   {"cmdChange", "&Изменить"}, {"cmdOk", "П&ринять"},      {"cmdPrint", "О&тчет"}};
    for (const auto &b : buttons)
        EXPECT_EQ(button(b.name)->text(), QString(b.caption)) << b.name;
    auto *tab = window->findChild<QTabWidget *>("tabData");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->count(), 1);
    EXPECT_EQ(tab->tabText(0), "&Обязательные данные");
    EXPECT_EQ(window->findChild<QGroupBox *>("Frame1")->title(), "Поиск");
    auto *vibor = window->findChild<QLabel *>("lblVibor");
    EXPECT_EQ(vibor->text(), "Была выполнена выборка!");
    EXPECT_EQ(vibor->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(window->findChild<QLabel *>("lblFamily")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(WindowTest, controlsDoNotOverlapAndFitTheWindow)
{
    load();
    QWidget *client = window->centralWidget();
    QList<QWidget *> top;
    // Takes the direct children that are not hidden; a hidden control may share its place with
    // another. isVisibleTo judges visibility relative to the central widget.
    for (QObject *o : client->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisibleTo(client))
            top << w;
    for (QWidget *w : top) {
        EXPECT_TRUE(client->rect().contains(w->geometry())) << w->objectName().toStdString();
        for (QWidget *other : top) {
            // The layout's twips round to whole pixels: a one-pixel seam is no overlap.
            if (const QRect both = w->geometry().intersected(other->geometry()); w != other) {
                // An overlap counts when it exceeds one pixel both ways: 1 by 40 passes as a seam,
                // 2 by 2 fails. A widget is not compared with itself.
                EXPECT_FALSE(both.width() > 1 && both.height() > 1)
                    << w->objectName().toStdString() << " / " << other->objectName().toStdString();
            }
        }
    }
    // Leaves a picture of the window in the temporary folder for viewing; no check depends on it.
    window->grab().save(QDir::temp().filePath("kerlan-register.png"));
}

TEST_F(WindowTest, menusHaveTheirItemsAndOnlyTheirWindowsOpen)
{
    // One counter for each window or action, so opening a wrong one shows up as well as opening
    // none.
    int exports = 0, about = 0, whatsNew = 0, statistics = 0, settings = 0, orders = 0, csv = 0;
    children.openStatistics = [&](QWidget *parent) {
        EXPECT_EQ(parent, window.get());
        ++statistics;
    };
    children.openSettings = [&](QWidget *) { ++settings; };
    // The order window receives the register as its host besides a parent, and the host's window
    // must be the register window itself.
    children.openOrderAssignment = [&](Register::RegisterHost &host, QWidget *) {
        EXPECT_EQ(host.window(), window.get());
        ++orders;
    };
    children.saveRegisterCsv = [&](QWidget *) { ++csv; };
    children.openExport = [&](QWidget *parent) {
        EXPECT_EQ(parent, window.get());
        ++exports;
    };
    children.openAbout = [&](QWidget *) { ++about; };
    children.openWhatsNew = [&](QWidget *) { ++whatsNew; };
    load();
    EXPECT_EQ(action("mnuExit")->text(), "&Выход");
    EXPECT_EQ(action("mnuVibor")->text(), "&Выборка");
    EXPECT_EQ(action("mnuStat")->text(), "&Статистика");
    EXPECT_EQ(action("mnuNastr")->text(), "&Настройка");
    EXPECT_EQ(action("mnuPrikazAll")->text(), "Номер &приказа для списка…");
    EXPECT_EQ(action("mnuCsv")->text(), "&Сохранить список в CSV…");
    EXPECT_EQ(action("mnuNew")->text(), "&Новое в этой версии");
    EXPECT_EQ(action("mnuAbout")->text(), "&О программе");

    // Loading the window must not open any of the others.
    EXPECT_EQ(exports + about + whatsNew + statistics + settings + orders + csv, 0);
    action("mnuStat")->trigger();
    action("mnuNastr")->trigger();
    action("mnuPrikazAll")->trigger();
    action("mnuCsv")->trigger();
    // After the four menu items, the windows not yet asked for must still be unopened; they are
    // triggered next.
    EXPECT_EQ(exports + about + whatsNew, 0);
    EXPECT_EQ(statistics + settings + orders + csv, 4);
    button("cmdPrint")->click();
    action("mnuAbout")->trigger();
    action("mnuNew")->trigger();
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(about, 1);
    EXPECT_EQ(whatsNew, 1);
    EXPECT_TRUE(box.texts().isEmpty());
    EXPECT_EQ(programEnds, 0);
}

TEST_F(WindowTest, everyButtonAndMenuHasAnAccessKey)
{
    load();
    for (const char *name : {"cmdAdd", "cmdUpdate", "cmdDel", "cmdChange", "cmdOk", "cmdPrint"})
        EXPECT_FALSE(App::accessKey(button(name)->text()).isNull()) << name;
    // Every entry of the menu bar is expected to own a menu, because its items are read through
    // menu->menu(). An entry without one would give null here.
    for (QAction *menu : window->menuBar()->actions()) {
        EXPECT_FALSE(App::accessKey(menu->text()).isNull()) << menu->text().toStdString();
        for (QAction *item : menu->menu()->actions())
            EXPECT_FALSE(App::accessKey(item->text()).isNull()) << item->text().toStdString();
    }
    // The key Qt listens for is the Cyrillic letter itself, as a Russian keyboard sends it.
    EXPECT_EQ(button("cmdAdd")->shortcut(), QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(u'Д'))));
}

TEST_F(WindowTest, eachButtonAndMenuItemOpensItsWindowOverTheRegister)
{
    QStringList opened;
    // Builds a hook that checks its parent and notes its name. The name is captured by value,
    // because the parameter is gone by the time the hook runs; the list is captured by reference
    // to collect across hooks.
    const auto opens = [&](const QString &name) {
        return [&opened, name, this](QWidget *parent) {
            EXPECT_EQ(parent, window.get()) << name.toStdString();
            opened << name;
        };
    };
    children.openExport = opens("frmBrows");
    children.openAbout = opens("frmAbout");
    children.openWhatsNew = opens("frmNew");
    // The selection hook has another signature, so it cannot come from the helper above. Host and
    // parent are the same register window seen through two types.
    children.openSelection = [&](Register::RegisterHost &host, QWidget *parent) {
        EXPECT_EQ(&host, window.get());
        EXPECT_EQ(parent, window.get());
        opened << "frmVibor";
    };
    load();
    button("cmdPrint")->click();
    action("mnuAbout")->trigger();
    action("mnuVibor")->trigger();
    action("mnuNew")->trigger();
    // Compares the whole list, so a window opened twice, missing or out of order fails.
    EXPECT_EQ(opened, (QStringList{"frmBrows", "frmAbout", "frmVibor", "frmNew"}));

    // A window the program does not wire opens nothing, and the register stays as it was.
    Register::ChildWindows none;
    // Of all the hooks only the program's end is set, so the two triggers below meet empty ones.
    none.endProgram = [] {};
    Register::MainWindow bare(state, box, none);
    bare.loadWindow();
    bare.show();
    bare.findChild<QAction *>("mnuVibor")->trigger();
    bare.findChild<QPushButton *>("cmdPrint")->click();
    // Had a window opened modally, it would be the active modal widget here.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(bare.findChild<QLabel *>("lblInfo")->text(), "Запись: 1 из 25");
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

TEST_F(WindowTest, userCloseAndExitEndTheProgramButACloseFromCodeDoesNot)
{
    load();
    action("mnuExit")->trigger();
    EXPECT_EQ(programEnds, 1);

    QCloseEvent userClose;
    // Marks the event as coming from the window system, as a click on the close button would. The
    // window ends the program for such a close, while close() called from code leaves the count at
    // 2.
    QSpontaneKeyEvent::setSpontaneous(&userClose);
    QApplication::instance()->notify(window.get(), &userClose); // sendEvent would clear the flag
    EXPECT_EQ(programEnds, 2);

    window->close();
    EXPECT_EQ(programEnds, 2);
}

// The close button (Alt+F4 alike) and «Выход» during a typed change ask first; Отмена keeps the
// program and the change.
TEST_F(WindowTest, closingDuringATypedChangeAsksFirst)
{
    load();
    button("cmdChange")->click();
    text("txtName")->setText("Иное");
    // Answers are set before each closing, because the question is put while the close is handled.
    box.answer(App::MsgAnswer::Cancel);
    QCloseEvent userClose;
    QSpontaneKeyEvent::setSpontaneous(&userClose);
    QApplication::instance()->notify(window.get(), &userClose);
    // Отмена must leave the event unaccepted, since an accepted close event would let the window
    // close.
    EXPECT_FALSE(userClose.isAccepted());
    EXPECT_EQ(programEnds, 0);
    EXPECT_EQ(text("txtName")->text(), "Иное");
    // Да stores the typed name and then ends the program. The change is still open from the
    // cancelled closing, so this is the second question.
    box.answer(App::MsgAnswer::Yes);
    action("mnuExit")->trigger();
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(box.shown().size(), 2u);
    EXPECT_EQ(stored(1, "name"), Store::Value("Иное"));
}

TEST_F(WindowTest, reloadRunsTheFullLoadWithInitialButtonsAndDoesNotEnd)
{
    load();
    // Starts an add, so that the reload has a changed state to put back.
    button("cmdAdd")->click();
    ASSERT_TRUE(button("cmdUpdate")->isEnabled());
    // Faculty 2 has 10 of the 25 applicants and the first of them is number 3, which the counter
    // and the surname below confirm.
    state.session.sqlAbitur = "select * from abitur where kod_fac=2 order by abitur.kod_id;";
    state.session.viborFlag = true;
    window->reloadWindow();
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->form().browsing());
    // A default-made EditControls is the state the window starts with, so comparing with it covers
    // all its members at once.
    EXPECT_EQ(window->editControls(), Register::EditControls{});
    EXPECT_TRUE(button("cmdAdd")->isEnabled());
    EXPECT_FALSE(button("cmdUpdate")->isEnabled());
    EXPECT_TRUE(hBase()->isEnabled());
    EXPECT_EQ(counter(), "Запись: 1 из 10");
    EXPECT_EQ(fields().first(), "Фамилия3");
    EXPECT_TRUE(window->findChild<QLabel *>("lblVibor")->isVisible());

    // A later reopen (a search) leaves the label as it was.
    state.session.sqlAbitur = App::kDefaultSqlAbitur;
    // Reopening runs the new query and shows all 25 again, but unlike a reload it does not set the
    // selection label anew.
    window->openFormKerlan();
    EXPECT_TRUE(window->findChild<QLabel *>("lblVibor")->isVisible());
    EXPECT_EQ(counter(), "Запись: 1 из 25");
}

TEST_F(WindowTest, searchFrameIsHandedToItsBuilder)
{
    QGroupBox *frame = nullptr;
    Register::RegisterHost *host = nullptr;
    // The builder is called during load(), so the hook has to be in place before it. It keeps the
    // host's address, which is used after the load and therefore must stay valid.
    children.buildSearch = [&](Register::RegisterHost &h, QGroupBox *f) {
        host = &h;
        frame = f;
    };
    load();
    EXPECT_EQ(frame, window->findChild<QGroupBox *>("Frame1"));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->window(), window.get());
    // Moving through the host must act like moving the scroll bar: the fields and the counter both
    // follow to record 6.
    host->setScrollValue(6);
    EXPECT_EQ(fields().first(), "Фамилия6");
    EXPECT_EQ(counter(), "Запись: 6 из 25");
}

TEST_F(WindowTest, afterTheSelectionWindowASpecialtyComesFromTheShownFaculty)
{
    // The selection window loads the specialties of a faculty of its own into its own list.
    children.openSelection = [&](Register::RegisterHost &, QWidget *) {
        // Loads faculty 3 into a list of its own over the shared connection. The register's list
        // of specialties must not change with it.
        App::LookupList selectionSpecialties;
        ASSERT_TRUE(Shared::loadSpecialties(state.cnBase, 3, selectionSpecialties));
    };
    load();
    ASSERT_EQ(list("cboFacultet")->listIndex(), 0); // faculty 1: specialties 11 and 12
    action("mnuVibor")->trigger();
    // The lookup arrays are read from 1 and the combo box from 0, so kod[1] is 11, shown as item
    // 0, and item 1 stands for specialty 12.
    const App::LookupList &specialties = this->specialties();
    EXPECT_EQ(specialties.count, 2);
    EXPECT_EQ(specialties.kod[1], 11);
    EXPECT_EQ(window->form().specialtyQuery(), Shared::specQuery(1));
    EXPECT_EQ(list("cboSpec")->count(), 2);

    // The user picks the second specialty shown: it is 12, not a specialty of faculty 3.
    list("cboSpec")->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to make the form take the choice.
    emit list("cboSpec")->activated(1);
    EXPECT_EQ(window->form().kodSpec(), "12");
}

TEST_F(WindowTest, aSelectionThatReloadsTheWindowKeepsWhatTheLoadSet)
{
    children.openSelection = [&](Register::RegisterHost &host, QWidget *) {
        state.session.sqlAbitur = "select * from abitur where kod_fac=2 order by abitur.kod_id;";
        state.session.viborFlag = true;
        // The reload runs inside the menu action's handler. What follows the hook in that handler
        // must not put back the faculty or specialties held before it.
        host.reloadWindow();
    };
    load();
    action("mnuVibor")->trigger();
    // Item 1 is faculty 2, that of the first applicant selected; its specialties begin with 21.
    EXPECT_EQ(list("cboFacultet")->listIndex(), 1);
    EXPECT_EQ(window->form().specialtyQuery(), Shared::specQuery(2));
    const App::LookupList &specialties = this->specialties();
    EXPECT_EQ(list("cboSpec")->itemText(0), specialties.shifr[1] + "-" + specialties.naim[1]);
    EXPECT_EQ(specialties.kod[1], 21);
    EXPECT_EQ(programEnds, 0);
}

} // namespace
