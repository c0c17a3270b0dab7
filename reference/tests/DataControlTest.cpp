/*
 * Drives the data control through its real buttons against a test database and checks the bound
 * fields, the stored rows and the messages shown. SetUp opens the record set and maps the fields
 * but does not assign the set, so each test calls setRecordset itself when it needs rows. Error
 * texts begin with their number, which the tests match.
 */
#include "Typing.h"
#include "reference/DataControl.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Reference;
using TestSupport::ScriptedMessageBox;
using TestSupport::TestDatabase;

namespace {

// A data control over the regions 1 "Абай", 2 "Баткен", 3 "Чуй" with two bound fields.
struct DataControlTest : ::testing::Test {
    TestDatabase db{0};
    Store::Connection cn;
    // Declared before the control, whose failure handler reports to it, so it is destroyed after
    // the control.
    ScriptedMessageBox box;
    std::shared_ptr<Store::Recordset> rs = std::make_shared<Store::Recordset>();
    DataControl control{QStringLiteral("Obl"), App::reportPlain(box, App::MsgIcon::Critical)};
    QLineEdit code{QStringLiteral("KodObl")};
    QLineEdit name{QStringLiteral("NameObl")};

    void SetUp() override
    {
        // Inserted out of order on purpose for the checks: the query sorts by name, so the rows
        // come as 1, 2, 3.
        db.exec("INSERT INTO oblasti VALUES (3, 'Чуй'), (1, 'Абай'), (2, 'Баткен')");
        db.open(cn);
        rs->open("select * from oblasti order by obl;", cn, Store::Option::OpenKeyset, Store::Option::LockOptimistic,
                 Store::Option::CmdText);
        control.binding().addMapping(&code, "kod_obl");
        control.binding().addMapping(&name, "obl");
    }

    void press(const char *button) { control.findChild<QPushButton *>(button)->click(); }
    // Two blank fields give a single space, which is what the tests for empty rows expect.
    QString shown() const { return code.text() + " " + name.text(); }
    // Reads through a separate record set, so the result is what was written and not a value still
    // pending in rs.
    std::string stored(int kod)
    {
        Store::Recordset check;
        check.open("select obl from oblasti where kod_obl=" + std::to_string(kod), cn, Store::Option::OpenStatic,
                   Store::Option::LockReadOnly, Store::Option::CmdText);
        return check.eof() ? std::string("<none>") : check.field("obl").toText();
    }
};

} // namespace

TEST_F(DataControlTest, shouldKeepItsDesignTextsUntilARecordsetIsAssigned)
{
    EXPECT_EQ(control.caption(), "Obl");
    EXPECT_EQ(shown(), "KodObl NameObl");
    control.setRecordset(rs);
    EXPECT_EQ(shown(), "1 Абай");
}

TEST_F(DataControlTest, shouldMoveThroughTheRowsAndStayAtEitherEnd)
{
    control.setRecordset(rs);
    // The first and fourth steps press against an end: Previous on the first row and Next on the
    // last keep the row and raise no message.
    const std::vector<std::pair<const char *, QString>> steps = {
        {"cmdPrevious", "1 Абай"}, {"cmdNext", "2 Баткен"}, {"cmdNext", "3 Чуй"},        {"cmdNext", "3 Чуй"},
        {"cmdFirst", "1 Абай"},    {"cmdLast", "3 Чуй"},    {"cmdPrevious", "2 Баткен"},
    };
    for (const auto &[button, expected] : steps) {
        press(button);
        EXPECT_EQ(shown(), expected) << "after " << button;
    }
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(DataControlTest, shouldCarryTypedTextBackIntoTheRowWhenMoving)
{
    control.setRecordset(rs);
    // Typing adds to the text already in the field, so "Абай" becomes "Абайская"; the move then
    // saves it.
    ReferenceTests::typeText(&name, "ская");
    press("cmdNext");
    EXPECT_EQ(stored(1), "Абайская");
    EXPECT_EQ(shown(), "2 Баткен");
    press("cmdFirst");
    EXPECT_EQ(shown(), "1 Абайская");
}

TEST_F(DataControlTest, shouldWriteNothingWhenOnlyMovingOrWhenTextIsSetByCode)
{
    control.setRecordset(rs);
    // Text set by the program does not count as an edit, unlike typed text, so the move leaves the
    // stored name alone.
    name.setText(QStringLiteral("Изменено программой"));
    press("cmdNext");
    press("cmdPrevious");
    EXPECT_EQ(stored(1), "Абай");
    EXPECT_FALSE(rs->editing());
}

TEST_F(DataControlTest, shouldStayOnTheRowAndReportWhenTheTypedTextDoesNotFitTheColumn)
{
    control.setRecordset(rs);
    code.clear();
    // The column takes a number, so "12abc" is refused with error 13 and the move does not happen.
    // The typed text stays until refresh brings the row's values back.
    ReferenceTests::typeText(&code, "12abc");
    press("cmdNext");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("13 ")) << box.shown()[0].text.toStdString();
    EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Critical);
    EXPECT_EQ(shown(), "12abc Абай");
    control.refresh();
    EXPECT_EQ(shown(), "1 Абай");
}

TEST_F(DataControlTest, shouldShowBlankFieldsForANewRowAndForAnEmptyRecordset)
{
    control.setRecordset(rs);
    // The control does not follow changes made directly on the record set; refresh makes it show
    // them.
    rs->addNew();
    control.refresh();
    EXPECT_EQ(shown(), " ");
    rs->cancelUpdate();
    control.refresh();
    EXPECT_EQ(shown(), "1 Абай");

    auto empty = std::make_shared<Store::Recordset>();
    empty->open("select * from oblasti where kod_obl=99;", cn, Store::Option::OpenKeyset, Store::Option::LockOptimistic,
                Store::Option::CmdText);
    control.setRecordset(empty);
    EXPECT_EQ(shown(), " ");
    // Moves in an empty record set do nothing and report nothing.
    press("cmdNext");
    press("cmdLast");
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(DataControlTest, shouldReportAMoveWithoutRecordset)
{
    // No record set has been assigned, so the press reports error 91 through the box.
    press("cmdNext");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.startsWith("91 "));
}
