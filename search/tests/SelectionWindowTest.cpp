/*
 * Drives the selection window through its real controls over a test database and checks what it
 * leaves in the session: the register's query and viborFlag. Picking a faculty refills the
 * specialty list, each pick or click updates the window's SelectionForm, and only OK writes the
 * result to the session. Most tests build the window directly and click its buttons without a
 * modal loop; the last one runs openSelection modally with a stub host that counts reloads. The
 * fixture has to fill the lookup lists before a window is built, since the window takes its
 * entries from them.
 */
#include "app/ProgramState.h"
#include "register/RegisterHost.h"
#include "search/SelectionWindow.h"
#include "search/tests/WorkedExamples.h"
#include "shared/ChoiceList.h"
#include "shared/Lookups.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Search;
using Shared::ChoiceList;
using TestSupport::ScriptedMessageBox;

namespace {

// A user's pick in a list: the selection moves and the choice handler runs.
void pick(ChoiceList *list, int position)
{
    list->setCurrentIndex(position);
    // Qt does not emit activated when code changes the index, so it is sent by hand. This also
    // runs the handler when the position is already the current one, as for position 0 of a fresh
    // list.
    emit list->activated(position);
}

// Entries in list order, so that a comparison checks their number and order as well as their
// texts.
QStringList entries(const QComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// Stands in for the register window: counts the reloads the selection asks for.
class StubHost : public Register::RegisterHost {
public:
    // The two calls that fail the test mark the limit of what a selection may ask of the register:
    // a reload, but no rebuilt window and no move.
    void openFormKerlan() override { ADD_FAILURE() << "the selection reloads the whole window"; }
    void setScrollValue(int) override { ADD_FAILURE() << "the selection does not move the register"; }
    void reloadWindow() override
    {
        reloads++;
        // Noted at the moment of the call, because after openSelection returns the dialog is gone
        // in any case.
        modalOpenAtReload = QApplication::activeModalWidget() != nullptr;
    }
    QWidget *window() override { return nullptr; }
    int reloads = 0;
    bool modalOpenAtReload = false;
};

struct SelectionWindowTest : ::testing::Test {
    TestSupport::TestDatabase db{25};
    App::ProgramState state;
    ScriptedMessageBox box;

    void SetUp() override
    {
        // Codes of the worked examples: specialty 5 of faculty 2 (it comes first there), order 3.
        db.exec("INSERT INTO spec VALUES (5, 'Экономика', '080100', 2)");
        db.exec("INSERT INTO tb_prikaz VALUES (3, '20-к')");
        // This faculty gets no row in spec, which gives the tests one with an empty specialty
        // list.
        db.exec("INSERT INTO facultet VALUES (4, 'Заочный без специальностей')");
        db.open(state.cnBase);
        // Loaded after the inserts, so that the added faculty 4 and order 3 appear in the lists.
        Shared::SprFacultet(state);
        Shared::SprOtdel(state);
        Shared::SprFormObuch(state);
        Shared::SprOplata(state);
        Shared::SprPrikaz(state);
        // Neither the default query nor one a selection can build, so any write to it shows. The
        // flag starts as true for the same reason: choosing the whole base must turn it to false.
        state.session.sqlAbitur = "select * from abitur where kod_id=1;";
        state.session.viborFlag = true;
    }

    template <typename T = ChoiceList> static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        // A missing control is recorded as a failure but does not stop the test; the caller still
        // gets null.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Faculty 2, specialty 5, form of study 1, form of payment 2, order 3.
    static void chooseWorkedExampleCodes(QWidget &w)
    {
        // The faculty goes first because picking it refills the specialty list; only then is
        // position 0 of that list specialty 5. The positions count from 0 while the codes here
        // start at 1, so position 1 is faculty 2 and position 2 is order 3.
        pick(child(w, "cboFacultet"), 1);
        pick(child(w, "cboSpec"), 0);
        pick(child(w, "cboForm"), 0);
        pick(child(w, "cboPlata"), 1);
        pick(child(w, "cboPrikaz"), 2);
    }
};

TEST_F(SelectionWindowTest, opensWithItsStartStatesAndTheFirstEntryOfEveryList)
{
    SelectionWindow w(state, box);
    EXPECT_EQ(w.objectName(), "frmVibor");
    EXPECT_EQ(w.windowTitle(), "Выборка");
    EXPECT_TRUE(w.isModal());
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());

    const struct {
        const char *frame, *caption, *box, *list;
        bool ticked;
        QStringList shown;
    } frames[] = {
        {"frFac",
         "Факультет",
         "chkFac",
         "cboFacultet",
         false,
         {"Филологический", "Экономический", "Юридический", "Заочный без специальностей"}},
        {"frSpec",
         "Специальность",
         "chkB",
         "cboSpec",
         true,
         {"050301-Русский язык и литература", "030601-Журналистика"}},
        {"frObuch", "Форма обучения", "chkC", "cboForm", true, {"дневная", "заочная"}},
        {"frPlata", "Форма оплаты", "chkD", "cboPlata", true, {"бюджет", "контракт"}},
        {"frPrikaz", "Номер приказа", "chkP", "cboPrikaz", true, {"12-к", "15-к", "20-к"}},
    };
    for (const auto &f : frames) {
        auto *frame = child<QGroupBox>(w, f.frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->title(), QString::fromUtf8(f.caption));
        auto *tick = frame->findChild<QCheckBox *>(f.box);
        auto *list = frame->findChild<ChoiceList *>(f.list);
        ASSERT_TRUE(tick && list) << f.frame;
        EXPECT_TRUE(tick->text().isEmpty()) << f.box;
        EXPECT_EQ(tick->isChecked(), f.ticked) << f.box;
        EXPECT_FALSE(tick->accessibleName().isEmpty()) << f.box;
        EXPECT_EQ(list->accessibleName(), QString::fromUtf8(f.caption)) << f.list;
        // The faculty list is enabled too, although its box starts cleared: unlike the other four,
        // that box does not switch its list.
        EXPECT_TRUE(list->isEnabled()) << f.list;
        EXPECT_EQ(entries(list), f.shown) << f.list;
        EXPECT_EQ(list->currentIndex(), 0) << f.list;
    }
    auto *full = child<QCheckBox>(w, "chkFull");
    EXPECT_EQ(full->text(), "&Вся база");
    EXPECT_FALSE(full->isChecked());
    EXPECT_EQ(full->accessibleName(), "Вся база");
    EXPECT_EQ(child<QPushButton>(w, "cmdOk")->text(), "&OK");
    EXPECT_EQ(child<QPushButton>(w, "cmdCancel")->text(), "&Отмена");

    // The first entries already count as chosen when the window opens, without any pick.
    EXPECT_EQ(w.form().viborKodFac(), 1);
    EXPECT_EQ(w.form().viborKodForm(), 1);
    // Each condition brings its own leading " and", so it can be appended to the one before it.
    EXPECT_EQ(w.form().condition(Criterion::Spec), " and kod_spec=11");
    EXPECT_EQ(w.form().condition(Criterion::Form), " and kod_form=1");
    EXPECT_EQ(w.form().condition(Criterion::Plata), " and kod_oplat=1");
    EXPECT_EQ(w.form().condition(Criterion::Prikaz), " and kod_idp=1");
    EXPECT_EQ(w.specialties().count, 2);
    // The codes are counted from 1: kod[1] belongs to the first entry of the list, at position 0.
    EXPECT_EQ(w.specialties().kod[1], 11);
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

TEST_F(SelectionWindowTest, workedExamplesThroughTheControls)
{
    for (const SearchTests::SelectionCase &c : SearchTests::kWorkedExamples) {
        SelectionWindow w(state, box);
        chooseWorkedExampleCodes(w);
        const std::pair<const char *, bool> boxes[] = {
            {"chkB", c.chkB}, {"chkC", c.chkC}, {"chkD", c.chkD}, {"chkP", c.chkP}};
        // These four boxes start ticked, so a click is needed only to clear one. The faculty box
        // below starts cleared and is clicked for the opposite reason.
        for (const auto &[name, ticked] : boxes)
            if (!ticked)
                child<QCheckBox>(w, name)->click();
        if (c.chkFac)
            child<QCheckBox>(w, "chkFac")->click();
        // Set to false after the window is built, so that the true expected below can only come
        // from OK.
        state.session.viborFlag = false;
        child<QPushButton>(w, "cmdOk")->click();
        EXPECT_EQ(state.session.sqlAbitur, QString::fromLatin1(c.query)) << c.name;
        EXPECT_TRUE(state.session.viborFlag) << c.name;
        EXPECT_EQ(w.result(), QDialog::Accepted) << c.name;
    }
}

TEST_F(SelectionWindowTest, okAtOnceSelectsTheFirstFormPaymentAndOrder)
{
    SelectionWindow w(state, box);
    child<QPushButton>(w, "cmdOk")->click();
    // Specialty 11 is chosen and its box is ticked, yet it is missing here, because a specialty
    // counts only together with a ticked faculty. The two blanks after "where" belong to the
    // expected text.
    EXPECT_EQ(state.session.sqlAbitur,
              "select * from abitur where  kod_form=1 and kod_oplat=1 and kod_idp=1 order by abitur.kod_id;");
    EXPECT_TRUE(state.session.viborFlag);
}

TEST_F(SelectionWindowTest, clearedBoxDisablesItsListAndFacultyStillSetsTheSpecialty)
{
    SelectionWindow w(state, box);
    auto *chkB = child<QCheckBox>(w, "chkB");
    auto *cboSpec = child(w, "cboSpec");
    chkB->click();
    EXPECT_FALSE(cboSpec->isEnabled());
    EXPECT_TRUE(w.form().condition(Criterion::Spec).isEmpty());

    const QString registerQuery = state.session.sqlAbitur;
    // The specialty list is disabled at this point, but the faculty pick must still refill it and
    // choose its first entry.
    pick(child(w, "cboFacultet"), 1);
    EXPECT_EQ(entries(cboSpec),
              (QStringList{"080100-Экономика", "080105-Финансы и кредит", "080109-Бухгалтерский учёт"}));
    EXPECT_EQ(w.specialties().count, 3);
    EXPECT_EQ(w.form().viborKodFac(), 2);
    EXPECT_EQ(state.session.sqlAbitur, registerQuery) << "the register's query is not touched";
    // The condition is back while the box is still cleared: the faculty pick set it. Ticking the
    // box afterwards only enables the list again.
    EXPECT_EQ(w.form().condition(Criterion::Spec), " and kod_spec=5");

    chkB->click();
    EXPECT_TRUE(cboSpec->isEnabled());
    child<QCheckBox>(w, "chkFac")->click();
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_EQ(state.session.sqlAbitur,
              "select * from abitur where kod_fac=2 and kod_spec=5 and kod_form=1 and kod_oplat=1 "
              "and kod_idp=1 order by abitur.kod_id;");
}

TEST_F(SelectionWindowTest, facultyWithoutSpecialtiesOffersAndFiltersByNoOtherFacultysSpecialty)
{
    SelectionWindow w(state, box);
    child<QCheckBox>(w, "chkFac")->click();
    // Specialty 11 of faculty 1 was chosen when the window opened. If it were kept, the query
    // would combine kod_fac=4 with another faculty's kod_spec=11.
    pick(child(w, "cboFacultet"), 3);
    EXPECT_EQ(child(w, "cboSpec")->count(), 0);
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_EQ(
        state.session.sqlAbitur,
        "select * from abitur where kod_fac=4 and kod_form=1 and kod_oplat=1 and kod_idp=1 order by abitur.kod_id;");
    // A faculty without specialties is an ordinary case and gives no message, unlike a specialty
    // table that cannot be read.
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

TEST_F(SelectionWindowTest, aSpecialtyListThatCannotBeReadIsToldOnceAndFiltersByNoSpecialty)
{
    SelectionWindow w(state, box);
    child<QCheckBox>(w, "chkFac")->click();
    pick(child(w, "cboFacultet"), 0); // specialty 11 of faculty 1 becomes the condition
    // With the table renamed, the next faculty pick cannot read its specialties.
    state.cnBase.execute("ALTER TABLE spec RENAME TO spec_away");
    pick(child(w, "cboFacultet"), 1);
    // Renamed back before the first ASSERT, which could otherwise leave the test with the table
    // still away.
    state.cnBase.execute("ALTER TABLE spec_away RENAME TO spec");
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(child(w, "cboSpec")->count(), 0);
    child<QPushButton>(w, "cmdOk")->click();
    // The faculty itself was taken although its specialties could not be read, and specialty 11
    // from the earlier pick is gone.
    EXPECT_EQ(
        state.session.sqlAbitur,
        "select * from abitur where kod_fac=2 and kod_form=1 and kod_oplat=1 and kod_idp=1 order by abitur.kod_id;");
}

// The form alone: each faculty offers its own specialties; one without any offers none, and the
// specialty chosen before no longer filters.
TEST_F(SelectionWindowTest, formTakesTheFacultysOwnSpecialtiesOrNone)
{
    SelectionForm form;
    ASSERT_TRUE(form.chooseFaculty(state.cnBase, 2));
    EXPECT_EQ(form.specialties().count, 3);
    EXPECT_EQ(form.specialties().kod[1], 5);
    form.choose(Criterion::Spec, 5);
    // The result tells whether the faculty has specialties, not whether it was accepted: faculty 4
    // gives false and is still the chosen one below.
    EXPECT_FALSE(form.chooseFaculty(state.cnBase, 4));
    EXPECT_EQ(form.specialties().count, 0);
    EXPECT_EQ(form.viborKodFac(), 4);
    EXPECT_TRUE(form.condition(Criterion::Spec).isEmpty());
    ASSERT_TRUE(form.chooseFaculty(state.cnBase, 1));
    EXPECT_EQ(form.specialties().kod[1], 11);
}

TEST_F(SelectionWindowTest, wholeBaseWinsOverEveryOtherBox)
{
    SelectionWindow w(state, box);
    chooseWorkedExampleCodes(w);
    child<QCheckBox>(w, "chkFac")->click();
    child<QCheckBox>(w, "chkFull")->click();
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_EQ(state.session.sqlAbitur, App::kDefaultSqlAbitur);
    // The flag was true from the fixture, so accepting the whole base has actively cleared it.
    EXPECT_FALSE(state.session.viborFlag);
}

TEST_F(SelectionWindowTest, cancelEscapeAndCloseChangeNothing)
{
    const struct {
        const char *name;
        std::function<void(SelectionWindow &)> leave;
    } ways[] = {
        {"cancelButton", [](SelectionWindow &w) { child<QPushButton>(w, "cmdCancel")->click(); }},
        {"escapeKey", [](SelectionWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"titleBarClose", [](SelectionWindow &w) { w.close(); }},
    };
    for (const auto &way : ways) {
        SelectionWindow w(state, box);
        // The window has to be visible first, otherwise the isVisible check below would hold
        // without any closing.
        w.show();
        chooseWorkedExampleCodes(w);
        // With the whole base ticked, an accidental OK would change both the query and the flag,
        // so neither check could miss it.
        child<QCheckBox>(w, "chkFull")->click();
        way.leave(w);
        // A dialog's result is Rejected from the start, so this rules out an acceptance; that the
        // window closed is shown by the next check.
        EXPECT_EQ(w.result(), QDialog::Rejected) << way.name;
        EXPECT_FALSE(w.isVisible()) << way.name;
        EXPECT_EQ(state.session.sqlAbitur, "select * from abitur where kod_id=1;") << way.name;
        EXPECT_TRUE(state.session.viborFlag) << way.name;
    }
}

TEST_F(SelectionWindowTest, enterPressesOnlyTheFocusedButton)
{
    const QString before = state.session.sqlAbitur;
    const struct {
        const char *focus;
        bool closes;
        QDialog::DialogCode result;
    } cases[] = {
        {"cboFacultet", false, QDialog::Rejected}, {"cboPrikaz", false, QDialog::Rejected},
        {"chkFac", false, QDialog::Rejected},      {"chkFull", false, QDialog::Rejected},
        {"cmdCancel", true, QDialog::Rejected},    {"cmdOk", true, QDialog::Accepted},
    };
    for (const auto &c : cases) {
        SelectionWindow w(state, box);
        w.show();
        auto *focused = child<QWidget>(w, c.focus);
        focused->setFocus();
        // The main key and the keypad's Enter are different keys in Qt, so both are sent. On the
        // two buttons the first one already closes the window.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(focused, key);
        EXPECT_EQ(!w.isVisible(), c.closes) << c.focus;
        EXPECT_EQ(w.result(), c.result) << c.focus;
        EXPECT_EQ(state.session.sqlAbitur != before, c.result == QDialog::Accepted) << c.focus;
        // The OK row overwrites the query; putting it back keeps the rows independent of their
        // order.
        state.session.sqlAbitur = before;
    }
}

TEST_F(SelectionWindowTest, emptyLookupListIsReportedAndTheOtherListsStillFill)
{
    // Emptied before the window is built, because the constructor fills the lists and reports an
    // empty one at once.
    state.lookups.lstPrikaz = App::LookupList();
    SelectionWindow w(state, box);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(child(w, "cboPrikaz")->count(), 0);
    EXPECT_EQ(child(w, "cboPlata")->currentIndex(), 0);
    child<QPushButton>(w, "cmdOk")->click();
    // The order's box is still ticked, but with no entry to choose it adds no condition; form and
    // payment are unaffected.
    EXPECT_EQ(state.session.sqlAbitur,
              "select * from abitur where  kod_form=1 and kod_oplat=1 order by abitur.kod_id;");
}

// The modal run: OK reloads the register window once the selection window has closed; leaving it
// any other way does not.
TEST_F(SelectionWindowTest, onlyOkReloadsTheRegisterAfterTheWindowCloses)
{
    for (const char *button : {"cmdOk", "cmdCancel"}) {
        StubHost host;
        // Queued before openSelection, which does not return until the dialog closes. The timer
        // fires inside the dialog's own event loop, where the window can be found as the active
        // modal one.
        QTimer::singleShot(0, [button] {
            QWidget *modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            EXPECT_EQ(modal->objectName(), "frmVibor");
            modal->findChild<QPushButton *>(button)->click();
        });
        openSelection(state, box, host, nullptr);
        // Wrapped in QByteArray to compare the characters; comparing two const char pointers would
        // compare addresses.
        EXPECT_EQ(host.reloads, QByteArray(button) == "cmdOk" ? 1 : 0) << button;
        EXPECT_FALSE(host.modalOpenAtReload) << button;
    }
}

} // namespace
