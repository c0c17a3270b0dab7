// Two record sets opened one after the other on the same text share one read of the rows while
// nothing changes in between; whatever either of them writes, each still behaves as a record set
// that read its rows alone. The record-set cases run on both backends (a server's reads are never
// shared, and must behave just the same).
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/RowStore.h"
#include "store/testing/TestDatabase.h"
#include "store/testing/Thrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

using namespace Store;
using TestSupport::errorOf;
using TestSupport::TestDatabase;

namespace {

// Rows come back in kod_id order, so the tests can address them by position. Positions set with
// setAbsolutePosition count from 1 while cell() counts rows and columns from 0: position 3 is cell
// row 2.
const char *const kRegister = "select * from abitur order by abitur.kod_id;";

// Both record sets are opened on one connection with no statement in between, which is the
// condition for sharing a read. The database is declared first and so destroyed last, after the
// record sets and the connection that use it.
struct SharedReadTest : ::testing::TestWithParam<TestSupport::Backend> {
    TestDatabase db{25, true, GetParam()};
    Connection cn;
    Recordset first, second;
    void SetUp() override
    {
        db.open(cn);
        first.open(kRegister, cn, Option::OpenDynamic, Option::LockOptimistic, Option::CmdText);
        second.open(kRegister, cn, Option::OpenDynamic, Option::LockOptimistic, Option::CmdText);
    }
};

TEST_P(SharedReadTest, writesThroughOneAreNotSeenByTheOtherUntilItsRequery)
{
    first.setAbsolutePosition(3);
    first.setField("name", "Изменено");
    first.update();
    EXPECT_EQ(first.field("name").toText(), "Изменено");
    // The cursor belongs to each record set: moving the first to position 3 leaves the second on
    // its first row.
    EXPECT_EQ(second.absolutePosition(), 1);
    EXPECT_EQ(second.cell(2, 4).toText(), "Имя3");

    second.setAbsolutePosition(5);
    second.deleteCurrent();
    EXPECT_EQ(second.recordCount(), 24);
    // The deleted row must vanish from the second's rows only; the first still finds it at index
    // 4, with nothing shifted.
    EXPECT_EQ(first.recordCount(), 25);
    EXPECT_EQ(first.cell(4, 3).toText(), "Фамилия5");

    first.addNew();
    first.setField("family", "Новиков");
    first.update();
    EXPECT_EQ(first.recordCount(), 26);
    EXPECT_EQ(second.recordCount(), 24);

    // The other one's copy is as it read it: changing the row the first one changed is refused.
    second.setAbsolutePosition(3);
    second.setField("name", "Снова");
    // The second still holds "Имя3" for this row while the database already has "Изменено", so the
    // update fails with RowChanged instead of overwriting the other's write.
    EXPECT_EQ(errorOf([&] { second.update(); }), ErrorNumber::RowChanged);
    second.cancelUpdate();

    second.requery();
    first.requery();
    // 25 rows less the deleted one plus the added one make 25 again. This must be an ASSERT,
    // because the loop below reads every row up to index 24.
    ASSERT_EQ(second.recordCount(), 25);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < second.fieldCount(); ++column)
            ASSERT_EQ(second.cell(row, column), first.cell(row, column)) << row << "/" << column;
    EXPECT_EQ(second.cell(2, 4).toText(), "Изменено");
    // The new row sorts last by kod_id; the deletion of the fifth row moves it from index 25 to
    // 24.
    EXPECT_EQ(second.cell(24, 3).toText(), "Новиков");
}

TEST_P(SharedReadTest, aCloneSeesTheWritesOfTheRecordSetItWasMadeFrom)
{
    // The clone is taken before the write, so it can show the new value only by following its
    // source's rows.
    auto copy = second.clone();
    second.setAbsolutePosition(2);
    second.setField("otch", "Изменено");
    second.update();
    EXPECT_EQ(copy->cell(1, 5).toText(), "Изменено");
    EXPECT_EQ(first.cell(1, 5).toText(), "Отчество2");
}

// What happens between the two opens, and how the second record set must show it.
struct Between {
    const char *name;
    std::function<void(Connection &, const TestDatabase &)> change;
    // Gets both record sets because the random-number case has no fixed expected value: it can
    // only check that the two reads differ.
    std::function<bool(const Recordset &before, const Recordset &after)> seen;
    const char *query = kRegister;
};

TEST_P(SharedReadTest, aChangeBetweenTheOpensIsRead)
{
    const Between cases[] = {
        {"rowWrittenHere",
         [](Connection &cn, const TestDatabase &) { cn.execute("update abitur set name = 'X' where kod_id = 1"); },
         [](const Recordset &, const Recordset &rs) { return rs.cell(0, 4).toText() == "X"; }},
        {"rowWrittenElsewhere",
         [](Connection &, const TestDatabase &db) { db.exec("delete from abitur where kod_id = 1"); },
         [](const Recordset &, const Recordset &rs) { return rs.recordCount() == 24; }},
        {"columnAdded",
         [](Connection &cn, const TestDatabase &) { cn.execute("alter table abitur add column extra INTEGER"); },
         [](const Recordset &, const Recordset &rs) { return rs.fieldCount() == 12; }},
        {"temporaryTableOfTheSameName",
         [](Connection &cn, const TestDatabase &db) {
             // The source must be the permanent table, which the file backend names through its
             // main schema. Afterwards the plain name abitur in the unchanged query means the
             // temporary table, hence a single column.
             cn.execute(db.backend() == TestSupport::Backend::File
                            ? "create temp table abitur as select kod_id from main.abitur"
                            : "create temp table abitur as select kod_id from abitur");
         },
         [](const Recordset &, const Recordset &rs) { return rs.fieldCount() == 1; }},
        {"textWithRandomNumbers", [](Connection &, const TestDatabase &) {},
         [](const Recordset &before, const Recordset &after) { return before.cell(0, 0) != after.cell(0, 0); },
         "select random() as r"},
    };
    for (const Between &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database, since a deleted row or an added column would otherwise
        // carry over into the next case.
        TestDatabase fresh(25, true, GetParam());
        Connection cn;
        fresh.open(cn);
        // Stays open across the change and the second open, so its rows are still there to be
        // wrongly shared.
        Recordset before;
        before.open(c.query, cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
        c.change(cn, fresh);
        Recordset after;
        after.open(c.query, cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
        EXPECT_TRUE(c.seen(before, after));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedReadTest,
                         ::testing::Values(TestSupport::Backend::File, TestSupport::Backend::Server),
                         [](const auto &info) { return std::string(TestSupport::backendName(info.param)); });

TEST(RowStoreTest, keepsEveryValueThroughChangesDeletionsAndTheReuseOfTextSpace)
{
    // Values that a careless store would alter: -9007199254740993 is one beyond the integers a
    // double holds exactly, and the text with a zero byte needs its explicit length of 3 to be
    // built whole.
    const std::vector<Value> kinds = {Value(),
                                      Value(std::int64_t{-9007199254740993}),
                                      Value(2.5),
                                      Value(""),
                                      Value("Фамилия"),
                                      Value(std::string("a\0b", 3)),
                                      Value(std::numeric_limits<std::int64_t>::min()),
                                      Value(std::numeric_limits<std::int64_t>::max()),
                                      Value(-0.0)};
    RowStore rows(kinds.size());
    for (int r = 0; r < 300; ++r)
        rows.appendRow(kinds);
    rows.shrinkToFit();
    ASSERT_EQ(rows.rowCount(), 300u);
    EXPECT_EQ(rows.row(299), kinds);

    // Long texts written over and over leave space no value uses; it is reused along the way.
    const std::string longText(1000, 'x');
    // Rows 0 to 99 are written twice and the rest once, so row 99 ends with the suffix 399 and row
    // 299 with 299.
    for (int n = 0; n < 400; ++n)
        rows.set(static_cast<std::size_t>(n % 300), 4, Value(longText + std::to_string(n)));
    // Row 7 changes kind in both directions: a null becomes text, and a text becomes a number.
    rows.set(7, 0, Value("теперь текст"));
    rows.set(7, 4, Value(3.0));
    rows.erase(0);
    // Counts in rows already shifted by the first erase, so it removes the original row 151. From
    // here index i holds original row i + 1 below 150, and i + 2 from 150 on.
    rows.erase(150);
    ASSERT_EQ(rows.rowCount(), 298u);
    EXPECT_EQ(rows.value(6, 0), Value("теперь текст"));
    EXPECT_EQ(rows.value(6, 4), Value(3.0));
    EXPECT_EQ(rows.value(6, 5), kinds[5]);
    // Index 0 is original row 1, last written at n = 301.
    EXPECT_EQ(rows.value(0, 4), Value(longText + "301"));
    EXPECT_EQ(rows.value(297, 4), Value(longText + "299"));
    EXPECT_EQ(rows.value(98, 4), Value(longText + "399"));
    EXPECT_EQ(rows.value(297, 1), kinds[1]);
    // Index 200 is original row 202, past both erased rows; only its column 4 was ever rewritten.
    EXPECT_EQ(rows.row(200), (std::vector<Value>{kinds[0], kinds[1], kinds[2], kinds[3], Value(longText + "202"),
                                                 kinds[5], kinds[6], kinds[7], kinds[8]}));
}

} // namespace
