// Giving the applicants of the current register one order number at once.
#include "RegisterFixture.h"
#include "register/OrderAssignmentWindow.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>

using namespace RegisterTest;
using App::MsgAnswer;

namespace {

// Checks the giving of one order number to many applicants at three levels: the assignment object
// alone, the same object with questions and messages, and the window around it. A query loads the
// applicants, ticks choose among them, and assigning writes those whose number differs, either all
// of them or none. An applicant changed or deleted since loading stops the whole step and is named
// in the result. Of the ten generated applicants the first eight have order 1 and the last two
// order 2, so giving order 2 to everybody changes eight. Tests without a window open the
// connection themselves, while the window tests call load() first.
struct OrderAssignmentTest : RegisterTestBase {
    OrderAssignmentTest() : RegisterTestBase(10) {}
    // kod_idp of applicants 1..10: 1 1 1 1 1 1 1 1 2 2 (the generated register).
    std::vector<int> orders() const
    {
        // Collected from the stored rows and not from the object under test, so a comparison shows
        // what was really written.
        std::vector<int> out;
        for (int k = 1; k <= 10; ++k)
            out.push_back(stored(k, "kod_idp").toInt32());
        return out;
    }
    // Loading leaves everyone ticked, so a test only has to untick those it wants left out.
    Register::OrderAssignment loaded(const char *sql)
    {
        Register::OrderAssignment a;
        a.load(state.cnBase, sql);
        return a;
    }
};

TEST_F(OrderAssignmentTest, shouldGiveTheTickedApplicantsOfTheSelectionTheNumberInOneStep)
{
    db.open(state.cnBase);
    ASSERT_EQ(orders(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
    // Faculty 2: applicants 3, 4, 8, 9.
    auto a = loaded("select * from abitur where kod_fac=2 order by abitur.kod_id;");
    ASSERT_EQ(a.applicants().size(), 4u);
    EXPECT_EQ(a.applicants()[0].fullName, "Фамилия3 Имя3 Отчество3");
    EXPECT_EQ(a.changeCount(2), 3); // 9 has it already
    // Ticks go by place in the loaded list, not by key: the places hold 3, 4, 8 and 9, so place 1
    // is applicant 4.
    a.setTicked(1, false);          // 4 stays as it is
    EXPECT_EQ(a.tickedCount(), 3);
    // Applicants 3, 8 and 9 are still ticked and 9 has order 2 already, which leaves two to
    // change.
    EXPECT_EQ(a.changeCount(2), 2);

    const auto result = a.assign(state.cnBase, 2);
    EXPECT_EQ(result.changed, 2);
    EXPECT_TRUE(result.changedElsewhere.isEmpty());
    EXPECT_EQ(orders(), (std::vector<int>{1, 1, 2, 1, 1, 1, 1, 2, 2, 2}));
    // The object takes over the numbers it has written, so it finds nothing more to do without
    // being loaded again.
    EXPECT_EQ(a.changeCount(2), 0);
    EXPECT_EQ(a.assign(state.cnBase, 2).changed, 0);

    // Each change went through the store's writes, so its log says who changed what.
    Store::Recordset log;
    log.open("select kod_id, changes from abitur_log where action = 'change' order by kod_log;", state.cnBase,
             Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    // Two entries, for 3 and 8: neither the unticked 4, nor 9, who had the number, nor the
    // repeated call left a trace in the log.
    ASSERT_EQ(log.recordCount(), 2);
    EXPECT_EQ(log.field(0), Store::Value(3));
    EXPECT_EQ(log.field(1).toText(), "kod_idp: 1 → 2");
}

TEST_F(OrderAssignmentTest, shouldWriteNobodyWhenTheStoreRefusesAWrite)
{
    db.open(state.cnBase);
    auto a = loaded("select * from abitur order by abitur.kod_id;");
    db.refuseWrites("UPDATE");
    EXPECT_THROW(a.assign(state.cnBase, 2), Store::Error);
    db.allowWrites("UPDATE");
    EXPECT_EQ(orders(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
    // The failed attempt left the ticks and the remembered numbers as they were, so the same
    // object can repeat the step and write all eight.
    EXPECT_EQ(a.assign(state.cnBase, 2).changed, 8);
}

TEST_F(OrderAssignmentTest, shouldWriteNothingAndNameWhoWasChangedOrDeletedElsewhere)
{
    db.open(state.cnBase);
    auto a = loaded("select * from abitur order by abitur.kod_id;");
    // Only the score is changed, not the order number: a change to another field of the applicant
    // is enough to stop the assignment.
    db.exec("UPDATE abitur SET kol_bal = 250 WHERE kod_id = 5;");
    db.exec("DELETE FROM abitur WHERE kod_id = 7;");
    const auto result = a.assign(state.cnBase, 2);
    EXPECT_EQ(result.changed, 0);
    EXPECT_EQ(result.changedElsewhere, (QStringList{"Фамилия5 Имя5 Отчество5", "Фамилия7 Имя7 Отчество7"}));
    // Applicants 1 and 6 were not touched elsewhere, yet they keep order 1 too: nobody is written
    // when somebody has to be named.
    EXPECT_EQ(stored(1, "kod_idp"), Store::Value(1));
    EXPECT_EQ(stored(6, "kod_idp"), Store::Value(1));

    // The transaction was ended: the connection writes again.
    auto fresh = loaded("select * from abitur order by abitur.kod_id;");
    // Seven, because applicant 7, one of the eight with order 1, is deleted. Applicant 5 is
    // included now that his new score has been read.
    EXPECT_EQ(fresh.assign(state.cnBase, 2).changed, 7);
}

// "Назначить" without a window: what is told or asked, and whether anything is written.
TEST_F(OrderAssignmentTest, shouldTellWhatThereIsToDoAndWriteOnlyWhenConfirmed)
{
    db.open(state.cnBase);
    // An empty answer marks the cases where no question is expected. The told texts are all the
    // boxes of a case in order, so a confirmed assignment has two: the question and the report.
    const struct {
        const char *name;
        std::optional<std::int16_t> kodIdp;
        bool onlyTheLastTwo; // only applicants 9 and 10, who have order 2 already, are ticked
        std::optional<MsgAnswer> answer;
        QStringList told;
        std::vector<int> orders;
    } cases[] = {
        {"no order chosen",
         std::nullopt,
         false,
         std::nullopt,
         {"Выберите номер приказа."},
         {1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {"nobody would change",
         2,
         true,
         std::nullopt,
         {"У отмеченных абитуриентов уже стоит приказ 15-к (или никто не отмечен): менять нечего."},
         {1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {"not confirmed",
         2,
         false,
         MsgAnswer::No,
         {"Приказ 15-к будет назначен абитуриентам: 8. Назначить?"},
         {1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
        {"confirmed",
         2,
         false,
         MsgAnswer::Yes,
         {"Приказ 15-к будет назначен абитуриентам: 8. Назначить?", "Приказ 15-к назначен абитуриентам: 8."},
         {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the starting numbers for each case. This comes before loading, since rows
        // changed after it would count as changed elsewhere.
        db.exec("UPDATE abitur SET kod_idp = CASE WHEN kod_id > 8 THEN 2 ELSE 1 END;");
        auto a = loaded("select * from abitur order by abitur.kod_id;");
        // Unticking places 0 to 7 leaves applicants 9 and 10, so there is somebody ticked but
        // nothing to change.
        if (c.onlyTheLastTwo)
            for (std::size_t i = 0; i < 8; ++i)
                a.setTicked(i, false);
        box.clear();
        if (c.answer)
            box.answer(*c.answer);
        int shown = 0;
        const bool stored = a.assignAsked(state.cnBase, box, c.kodIdp, "15-к", [&] { ++shown; });
        EXPECT_EQ(box.texts(), c.told);
        EXPECT_EQ(orders(), c.orders);
        // An empty optional never equals Yes, so the two cases without a question expect false
        // here as well.
        EXPECT_EQ(stored, c.answer == MsgAnswer::Yes);
        EXPECT_EQ(shown, stored ? 1 : 0);
    }
}

struct OrderAssignmentWindowTest : OrderAssignmentTest {
    void open()
    {
        load();
        // The callback takes the place of reading the register again; counting its calls shows
        // when the window asks for that.
        orderWindow = std::make_unique<Register::OrderAssignmentWindow>(state, box, [this] { ++reloads; });
        orderWindow->load();
        orderWindow->show();
        orderWindow->findChild<QComboBox *>("cboPrikaz")->setCurrentIndex(1); // "15-к", kod_idp 2
    }
    std::unique_ptr<Register::OrderAssignmentWindow> orderWindow;
    int reloads = 0;
};

TEST_F(OrderAssignmentWindowTest, shouldSayHowManyWillChangeAndAskFirst)
{
    open();
    auto *list = orderWindow->findChild<QListWidget *>("lstAbitur");
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->item(8)->text(), "Фамилия9 Имя9 Отчество9 — приказ 15-к");
    // Applicant 1 is one of the eight who would change, so the question has to say 7.
    list->item(0)->setCheckState(Qt::Unchecked);

    box.answer(MsgAnswer::No);
    orderWindow->assign();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Приказ 15-к будет назначен абитуриентам: 7. Назначить?");
    EXPECT_EQ(box.shown()[0].buttons, App::MsgButtons::YesNoDefaultNo);
    EXPECT_EQ(orders(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(reloads, 0);

    box.answer(MsgAnswer::Yes);
    orderWindow->assign();
    EXPECT_EQ(box.texts().last(), "Приказ 15-к назначен абитуриентам: 7.");
    EXPECT_EQ(orders(), (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2, 2}));
    // The register is read again once, after the numbers are written; the answer No before did not
    // cause it.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(list->item(1)->text(), "Фамилия2 Имя2 Отчество2 — приказ 15-к");
}

// Enter presses the button that has the focus (as Space does) and nothing anywhere else.
TEST_F(OrderAssignmentWindowTest, shouldPressTheFocusedButtonOnEnter)
{
    open();
    orderWindow->activateWindow();
    auto *list = orderWindow->findChild<QListWidget *>("lstAbitur");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(box.shown().empty());
    auto *none = orderWindow->findChild<QPushButton *>("cmdNone");
    none->setFocus();
    QTest::keyClick(none, Qt::Key_Return);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    // "cmdNone" has cleared all the ticks, so this leaves applicant 1 alone and the question below
    // counts 1.
    list->item(0)->setCheckState(Qt::Checked);

    auto *assign = orderWindow->findChild<QPushButton *>("cmdAssign");
    assign->setFocus();
    box.answer(MsgAnswer::No);
    // The Enter key of the keypad has a key code of its own, apart from the Return used above, so
    // both are tried.
    QTest::keyClick(assign, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(box.texts(), QStringList{"Приказ 15-к будет назначен абитуриентам: 1. Назначить?"});
}

TEST_F(OrderAssignmentWindowTest, shouldTellWhoWasChangedElsewhereAndChangeNobody)
{
    open();
    // Changed after the window has read its list, so the row no longer matches what the window
    // holds.
    db.exec("UPDATE abitur SET family = 'Другая' WHERE kod_id = 2;");
    box.answer(MsgAnswer::Yes);
    orderWindow->assign();
    // The first box is the question and the second the refusal, which gives the name as it was
    // loaded, not the new surname.
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_TRUE(box.shown()[1].text.startsWith("Приказ не назначен никому: пока окно было открыто"));
    EXPECT_TRUE(box.shown()[1].text.contains("\nФамилия2 Имя2 Отчество2\n")) << box.shown()[1].text.toStdString();
    EXPECT_TRUE(box.shown()[1].text.contains("Список прочитан заново")) << box.shown()[1].text.toStdString();
    EXPECT_EQ(orders(), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
    EXPECT_EQ(reloads, 0);
}

// After a refused assignment the list shows the applicants as stored now and keeps the clerk's
// ticks, so that the next assignment goes through; an applicant added elsewhere comes unticked and
// one deleted elsewhere leaves the list.
TEST_F(OrderAssignmentWindowTest, shouldReadTheListAgainKeepingTheTicksAfterARefusal)
{
    open();
    auto *list = orderWindow->findChild<QListWidget *>("lstAbitur");
    list->item(0)->setCheckState(Qt::Unchecked);
    db.exec("UPDATE abitur SET family = 'Другая' WHERE kod_id = 2;");
    db.exec("DELETE FROM abitur WHERE kod_id = 3;");
    db.exec("INSERT INTO abitur (family, name, otch, kod_idp) VALUES ('Новый', 'Имя', 'Отчество', 1);"); // key 11
    box.answer(MsgAnswer::Yes);
    orderWindow->assign();
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_TRUE(box.shown()[1].text.contains("Фамилия3 Имя3 Отчество3")) << box.shown()[1].text.toStdString();
    // Ten again, but not the same ten: applicant 3 is gone and the new one with key 11 stands
    // last.
    ASSERT_EQ(list->count(), 10);
    EXPECT_EQ(list->item(1)->text(), "Другая Имя2 Отчество2 — приказ 12-к");
    QList<Qt::CheckState> ticks;
    for (int i = 0; i < list->count(); ++i)
        ticks << list->item(i)->checkState();
    // The rows are now applicants 1, 2 and 4 to 11. Applicant 1 stays unticked as the clerk left
    // him, and 11 is unticked because he is new.
    EXPECT_EQ(ticks, (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked,
                                            Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked, Qt::Unchecked}));

    box.answer(MsgAnswer::Yes);
    orderWindow->assign();
    // Applicants 2 and 4 to 8 make six; 9 and 10 are ticked too but have order 2 already.
    EXPECT_EQ(box.texts().last(), "Приказ 15-к назначен абитуриентам: 6.");
    EXPECT_EQ(stored(1, "kod_idp"), Store::Value(1));
    EXPECT_EQ(stored(2, "kod_idp"), Store::Value(2));
    EXPECT_EQ(stored(11, "kod_idp"), Store::Value(1));
    // One reading for two attempts: the refused one changed nothing in the store and did not ask
    // for it.
    EXPECT_EQ(reloads, 1);
}

} // namespace
