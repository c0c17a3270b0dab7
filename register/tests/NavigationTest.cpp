// Loading the register and moving through it with the scroll bar.
#include "RegisterFixture.h"
#include "app/MessageBox.h"

#include <QApplication>

using namespace RegisterTest;

namespace {

// Checks that the scroll bar, counter, fields, lists, current codes and grid stay on one applicant
// as the register is loaded, moved through and read again. Each test calls load() itself, so that
// it can first change rows in the database and have the window read them that way. A second
// fixture starts with nobody and goes through the first add and the last deletion. The later tests
// put another query into the session and let openFormKerlan read it in place, once with a query
// that fails and otherwise with a narrower one. Positions count from 1, while list entries and
// grid rows count from 0.
struct NavigationTest : RegisterTestBase {};

TEST_F(NavigationTest, loadShowsFirstApplicantWithCounterAndNoMessage)
{
    load();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(fields(), (QStringList{"Фамилия1", "Имя1", "Отчество1", "101"}));
    EXPECT_EQ(counter(), "Запись: 1 из 25");
    // The scroll bar's value is the register position itself, so its range is 1 to the number of
    // applicants and not 0 to 24.
    EXPECT_EQ(hBase()->minimum(), 1);
    EXPECT_EQ(hBase()->maximum(), 25);
    EXPECT_EQ(hBase()->value(), 1);
    EXPECT_EQ(list("cboFacultet")->currentText(), "Филологический");
    EXPECT_EQ(list("cboSpec")->count(), 2);
    EXPECT_EQ(window->form().kodFac(), 1);
    EXPECT_EQ(window->form().kodSpec(), "11");
    // isVisibleTo asks whether the label would show if the window did, so the check does not pass
    // merely because the window is hidden.
    EXPECT_FALSE(window->findChild<QLabel *>("lblVibor")->isVisibleTo(window.get()));
}

TEST_F(NavigationTest, scrollToFourthShowsFourthApplicantEverywhere)
{
    load();
    hBase()->setValue(4);
    // Applicant 4: faculty 2, specialty 22, department 2, form 2, payment 1, order 1.
    EXPECT_EQ(fields(), (QStringList{"Фамилия4", "Имя4", "Отчество4", "104"}));
    EXPECT_EQ(counter(), "Запись: 4 из 25");
    // Entries follow the order of the codes here: faculty 2 is entry 1, while payment 1 and order
    // 1 are entry 0.
    EXPECT_EQ(list("cboFacultet")->listIndex(), 1);
    EXPECT_EQ(list("cboSpec")->currentText(), list("cboSpec")->itemText(1));
    EXPECT_EQ(list("cboSpec")->listIndex(), 1);
    EXPECT_EQ(list("cboLang")->listIndex(), 1);
    EXPECT_EQ(list("cboForm")->listIndex(), 1);
    EXPECT_EQ(list("cboPlata")->listIndex(), 0);
    EXPECT_EQ(list("cboPrikaz")->listIndex(), 0);
    EXPECT_EQ(window->form().kodFac(), 2);
    EXPECT_EQ(window->form().kodSpec(), "22");
    EXPECT_EQ(window->form().kodOtdel(), 2);
    EXPECT_EQ(window->form().kodForm(), 2);
    // The two recordsets have to stand on the same applicant; if only one moved, the grid and the
    // fields would show different people.
    EXPECT_EQ(state.session.rsAbitur.absolutePosition(), 4);
    EXPECT_EQ(state.session.rsGrid.absolutePosition(), 4);
    EXPECT_EQ(grid()->currentIndex().row(), 3);
    EXPECT_TRUE(box.texts().isEmpty());
}

TEST_F(NavigationTest, nullDepartmentShowsNoSelectionAndKeepsCurrentCode)
{
    db.exec("update abitur set kod_otdel=NULL where kod_id=3;");
    load();
    // Going by way of applicant 2 sets the code to 2, which differs from the 1 held after loading.
    // The 2 found later is thus the code kept from the move before.
    hBase()->setValue(2); // department 2
    ASSERT_EQ(window->form().kodOtdel(), 2);
    hBase()->setValue(3);
    EXPECT_EQ(list("cboLang")->listIndex(), -1);
    EXPECT_EQ(window->form().kodOtdel(), 2);
    EXPECT_EQ(fields().first(), "Фамилия3");
}

TEST_F(NavigationTest, specialtyOfAnotherFacultyShowsNoSelection)
{
    db.exec("update abitur set kod_spec=31 where kod_id=2;"); // faculty 1 has 11 and 12 only
    load();
    hBase()->setValue(2);
    EXPECT_EQ(list("cboFacultet")->listIndex(), 0);
    // The list is still filled for faculty 1. Code 31 is not among its two entries, so nothing is
    // selected, rather than the first entry by default.
    EXPECT_EQ(list("cboSpec")->count(), 2);
    EXPECT_EQ(list("cboSpec")->listIndex(), -1);
}

TEST_F(NavigationTest, nullSurnameIsReportedOnceAndTheOtherFieldsKeepTheirText)
{
    db.exec("update abitur set family=NULL where kod_id=5;");
    load();
    hBase()->setValue(5);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("94 ")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::None);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    // The counter has moved to 5, but the fields still hold applicant 1: the null surname keeps
    // the other fields of applicant 5 from being shown too.
    EXPECT_EQ(fields(), (QStringList{"Фамилия1", "Имя1", "Отчество1", "101"}));
    EXPECT_EQ(counter(), "Запись: 5 из 25");
}

struct EmptyRegisterTest : RegisterTestBase {
    // The argument is the number of generated applicants.
    EmptyRegisterTest() : RegisterTestBase(0) {}
};

// A new campaign: the register opens empty as a normal register, without a single error box.
TEST_F(EmptyRegisterTest, opensCalmlyWithNobodyToDeleteOrChangeAndTakesTheFirstApplicant)
{
    load();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(counter(), "Записей нет");
    EXPECT_EQ(fields(), (QStringList{"", "", "", ""}));
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(list("cboFacultet")->count(), 3); // the lookup lists still load
    EXPECT_EQ(list("cboFacultet")->listIndex(), 0);
    EXPECT_FALSE(button("cmdDel")->isEnabled());
    EXPECT_FALSE(button("cmdChange")->isEnabled());
    EXPECT_TRUE(button("cmdAdd")->isEnabled());

    // Moving or reopening an empty register reports nothing and ends nothing.
    hBase()->setValue(2);
    // The window's own method is called as well, because a scroll bar limits setValue to its range
    // and may not pass the move on.
    window->setScrollValue(1);
    window->openFormKerlan();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(window->isVisible());

    // The first applicant: then there is someone to delete or change.
    button("cmdAdd")->click();
    text("txtFamily")->setText("Первая");
    text("txtKolBal")->setText("150");
    button("cmdUpdate")->click();
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(counter(), "Запись: 1 из 1");
    EXPECT_TRUE(button("cmdDel")->isEnabled());
    EXPECT_TRUE(button("cmdChange")->isEnabled());
    EXPECT_EQ(grid()->currentIndex().row(), 0);

    // Deleting the last applicant leaves the same calm empty register.
    box.answer(App::MsgAnswer::Yes);
    button("cmdDel")->click();
    // The one box is the question answered with Yes; a second would mean that showing the emptied
    // register had raised an error.
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(counter(), "Записей нет");
    EXPECT_EQ(fields(), (QStringList{"", "", "", ""}));
    EXPECT_FALSE(button("cmdDel")->isEnabled());
    EXPECT_FALSE(button("cmdChange")->isEnabled());
    EXPECT_TRUE(window->form().browsing());
}

// A reading that fails is told once; the register as last read stays on the screen and in use.
TEST_F(NavigationTest, aRegisterThatCannotBeReadAgainIsToldOnceAndStaysAsLastRead)
{
    load();
    hBase()->setValue(3);
    const QStringList before = fields();
    // openFormKerlan runs the query held in the session, so naming a table that does not exist
    // makes the reading fail.
    state.session.sqlAbitur = "select * from nowhere;";
    window->openFormKerlan();
    ASSERT_EQ(box.texts().size(), 1);
    EXPECT_TRUE(box.texts()[0].contains("nowhere")) << box.texts()[0].toStdString();
    EXPECT_EQ(fields(), before);
    EXPECT_EQ(counter(), "Запись: 3 из 25");
    EXPECT_EQ(hBase()->value(), 3);
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    EXPECT_EQ(grid()->model()->rowCount(), 25);
    // Cleared so that the next check concerns only the move that follows.
    box.clear();
    // A move shows that the records read earlier still work, not just that their picture was left
    // on the screen.
    hBase()->setValue(4);
    EXPECT_TRUE(box.texts().isEmpty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(fields().first(), "Фамилия4");
    EXPECT_EQ(grid()->currentIndex().row(), 3);
    EXPECT_EQ(programEnds, 0);
}

TEST_F(NavigationTest, openFormKerlanShowsFirstApplicantOfNewQuery)
{
    load();
    // Starting from 9 makes sure that position 1 below comes from the new reading and was not
    // simply there before.
    hBase()->setValue(9);
    state.session.sqlAbitur = "select * from abitur where kod_fac=3 order by abitur.kod_id;";
    window->openFormKerlan();
    EXPECT_TRUE(window->isVisible());
    // Positions count within the query: faculty 3 has five applicants, and position 1 is now
    // applicant 5.
    EXPECT_EQ(counter(), "Запись: 1 из 5");
    EXPECT_EQ(fields().first(), "Фамилия5");
    EXPECT_EQ(hBase()->value(), 1);
    EXPECT_EQ(hBase()->maximum(), 5);
    EXPECT_EQ(list("cboFacultet")->listIndex(), 2);
    EXPECT_EQ(grid()->model()->rowCount(), 5);
    EXPECT_TRUE(box.texts().isEmpty());
}

// A search reads the register again in place: the window is never hidden (it would blink, and a
// screen reader would lose the focus), and the control the clerk was in keeps the focus.
TEST_F(NavigationTest, openFormKerlanKeepsTheWindowShownAndTheFocus)
{
    load();
    window->show();
    // QApplication::focusWidget() finds a widget only in the active window, so without this the
    // focus check would have nothing to compare.
    QApplication::setActiveWindow(window.get());
    auto *surname = window->findChild<QLineEdit *>("txtFamily");
    ASSERT_NE(surname, nullptr);
    surname->setFocus();
    // Counts hide events as they pass. A window hidden and shown again would look right at the
    // end, so checking visibility alone would miss the blink. Returning false lets each event go
    // on to the window.
    struct HideCounter : QObject {
        int hides = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            hides += e->type() == QEvent::Hide ? 1 : 0;
            return false;
        }
    } counter;
    // Installed after show() and removed right after the call, so that only what openFormKerlan
    // does is counted.
    window->installEventFilter(&counter);
    state.session.sqlAbitur = "select * from abitur where kod_fac=3 order by abitur.kod_id;";
    window->openFormKerlan();
    window->removeEventFilter(&counter);
    EXPECT_EQ(counter.hides, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), surname);
    EXPECT_EQ(fields().first(), "Фамилия5");
}

} // namespace
