/*
 * Drives the selection window from inside a register window and checks what each way of leaving it
 * does to the register: its query, records, counter, label, search fields and messages. Each
 * function handed to select works on the opened selection window and ends by closing it with OK,
 * Cancel or Escape; the checks on the register follow after that. Lists are picked by position
 * from zero while queries carry codes, so faculty position 2 turns up as kod_fac=3.
 */
#include "search/tests/RegisterWindow.h"

#include <QComboBox>
#include <QTest>

using SearchTests::RegisterWindowTest;

namespace {

using SelectionInRegisterTest = RegisterWindowTest;

TEST_F(SelectionInRegisterTest, okReloadsTheRegisterOnTheSelectionAndShowsTheLabel)
{
    // Starting from record 5 makes the reload visible: the counter has to go back to 1, and the
    // family name and tick set next have to be gone.
    moveTo(5);
    child<QLineEdit>("txtFamilyF")->setText("Ким");
    child<QCheckBox>("chkFind")->setChecked(true);
    selectFacultyOnly(2);
    EXPECT_EQ(state.session.sqlAbitur, "select * from abitur where kod_fac=3 order by abitur.kod_id;");
    EXPECT_EQ(registerKeys(), (std::vector<int>{5, 10}));
    EXPECT_EQ(counter(), "Запись: 1 из 2");
    EXPECT_EQ(shownFamily(), "О'Нил");
    EXPECT_TRUE(selectionLabelShown());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    // The fresh load starts the search frame afresh as well.
    EXPECT_TRUE(child<QLineEdit>("txtFamilyF")->text().isEmpty());
    EXPECT_FALSE(child<QCheckBox>("chkFind")->isChecked());

    // "Вся база" gives everyone back and hides the label.
    select([](QWidget &vibor) {
        // The faculty box is ticked first to show that the whole-base box overrides it: no faculty
        // condition may reach the query, which returns to the default.
        vibor.findChild<QCheckBox *>("chkFac")->click();
        vibor.findChild<QCheckBox *>("chkFull")->click();
        vibor.findChild<QPushButton *>("cmdOk")->click();
    });
    EXPECT_EQ(state.session.sqlAbitur, App::kDefaultSqlAbitur);
    EXPECT_EQ(registerKeys().size(), 10u);
    EXPECT_FALSE(selectionLabelShown());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(programEnds, 0);
}

// A selection that matches nobody: one calm message, and an empty register that still works.
TEST_F(SelectionInRegisterTest, aSelectionMatchingNobodyShowsTheEmptySetCalmly)
{
    // Applicants 5 and 10 are the ones of faculty 3, so eight of the ten remain; that is the 8
    // expected after the last reset.
    db.exec("DELETE FROM abitur WHERE kod_fac = 3");
    reset();
    selectFacultyOnly(2);
    // Stops the test when no message came, because the next lines index the first one.
    ASSERT_EQ(box.shown().size(), 1u) << box.texts().join("\n").toStdString();
    EXPECT_EQ(box.shown()[0].text, "Абитуриенты, отвечающие условиям выборки, не найдены.");
    EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Information);
    EXPECT_TRUE(registerKeys().empty());
    EXPECT_EQ(counter(), "Записей нет");
    EXPECT_EQ(shownFamily(), "");
    EXPECT_FALSE(child<QPushButton>("cmdDel")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("cmdChange")->isEnabled());
    EXPECT_TRUE(selectionLabelShown());
    EXPECT_TRUE(window->isVisible());

    // "Сброс" brings everyone back, and with them "Удалить" and "Изменить".
    box.clear();
    reset();
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    EXPECT_EQ(registerKeys().size(), 8u);
    EXPECT_TRUE(child<QPushButton>("cmdDel")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("cmdChange")->isEnabled());
}

TEST_F(SelectionInRegisterTest, cancelAndEscapeLeaveQueryLabelAndPositionAsTheyWere)
{
    const struct {
        const char *name;
        std::function<void(QWidget &)> leave;
    } ways[] = {
        {"cancelButton", [](QWidget &v) { v.findChild<QPushButton *>("cmdCancel")->click(); }},
        {"escapeKey", [](QWidget &v) { QTest::keyClick(&v, Qt::Key_Escape); }},
    };
    // Entered once, before the loop: both values must survive every round, whereas a reload would
    // clear them.
    child<QLineEdit>("txtFamilyF")->setText("Ким");
    child<QCheckBox>("chkFind")->setChecked(true);
    for (const auto &way : ways) {
        moveTo(4);
        select([&](QWidget &vibor) {
            // Gives each way of leaving a changed box to discard; with nothing changed, a query
            // rebuilt by mistake could go unnoticed.
            vibor.findChild<QCheckBox *>("chkFac")->click();
            way.leave(vibor);
        });
        EXPECT_EQ(state.session.sqlAbitur, App::kDefaultSqlAbitur) << way.name;
        EXPECT_FALSE(state.session.viborFlag) << way.name;
        EXPECT_FALSE(selectionLabelShown()) << way.name;
        EXPECT_EQ(position(), 4) << way.name << ": a reload would have gone back to the first applicant";
        EXPECT_EQ(counter(), "Запись: 4 из 10") << way.name;
        EXPECT_TRUE(window->isVisible()) << way.name;
        EXPECT_EQ(child<QLineEdit>("txtFamilyF")->text(), "Ким") << way.name;
        EXPECT_TRUE(child<QCheckBox>("chkFind")->isChecked()) << way.name;
    }
    EXPECT_EQ(programEnds, 0);
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

TEST_F(SelectionInRegisterTest, afterCancelASpecialtyPickedInTheRegisterIsOfTheRegistersFaculty)
{
    // The first applicant is of faculty 1 (specialties 11, 12); the selection loads faculty 3's.
    select([](QWidget &vibor) {
        // Position 2 is faculty 3, whose specialties now fill the selection window's list. The
        // register's own list must stay at 11, 12, so that position 1 picked below still means
        // code 12.
        pick(vibor, "cboFacultet", 2);
        vibor.findChild<QPushButton *>("cmdCancel")->click();
    });
    pick(*window, "cboSpec", 1);
    EXPECT_EQ(window->form().kodSpec(), "12");
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
}

} // namespace
