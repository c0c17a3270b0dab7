/*
 * Checks how record sets read, move over, edit and write a register of 25 seeded applicants, on a
 * file database and on a test server. The fixture opens one connection and one record set before a
 * test body runs; changes made by someone else are played through a second record set, a second
 * connection or direct SQL, and results are checked by counting stored rows in a fresh query.
 * Expected failures go through errorOf, which turns a thrown store error into its number, with 0
 * for none. A derived fixture adds a narrower search and a second record set on the same rows, to
 * test reading a single row again. The parameter at the end runs each test once per backend.
 */
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"
#include "store/testing/Thrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Store;
using TestSupport::errorOf;
using TestSupport::TestDatabase;

namespace {

// Ordered by key, so position n holds the applicant with kod_id n as long as no row has been
// deleted. Many tests below rely on this to address the same row by position in a record set and
// by key in SQL.
const char *const kRegister = "select * from abitur order by abitur.kod_id;";

// Every case runs on both backends: a database file and a database on the test server.
struct RecordsetTest : ::testing::TestWithParam<TestSupport::Backend> {
    // Members are destroyed in reverse order: the record set first, then the connection, then the
    // database under both.
    TestDatabase db{25, true, GetParam()};
    Connection cn;
    Recordset rs;
    void SetUp() override
    {
        // The connection must be open first; opening a record set over a closed one fails with
        // ConnectionClosed.
        db.open(cn);
        rs.open(kRegister, cn, Option::OpenDynamic, Option::LockOptimistic, Option::CmdText);
    }
    // Counts what is stored, not what rs holds: it runs its own query on the same connection. The
    // condition is pasted into the SQL as it stands, so "true" counts the whole register and any
    // quotes must already be written for SQL.
    int countRows(const std::string &where)
    {
        Recordset c;
        c.open("select count(*) as n from abitur where " + where, cn, Store::Option::OpenDynamic,
               Store::Option::LockOptimistic, Store::Option::CmdText);
        return c.field("n").toInt32();
    }
};

// Positions run from 1 to recordCount. Both ends can be stepped over by one: past the last row eof
// is set and there is no current row, before the first one bof is set.
TEST_P(RecordsetTest, opensOnFirstRowInQueryOrderAndMovesByPosition)
{
    EXPECT_EQ(rs.recordCount(), 25);
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_FALSE(rs.eof());
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs.field("family").toText(), "Фамилия1");
    EXPECT_EQ(rs.fieldName(3), "family");
    EXPECT_EQ(rs.fieldName(5), "otch");

    rs.setAbsolutePosition(4);
    EXPECT_EQ(rs.field("name").toText(), "Имя4");
    rs.moveNext();
    EXPECT_EQ(rs.absolutePosition(), 5);
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_EQ(rs.absolutePosition(), 3);
    rs.moveLast();
    EXPECT_EQ(rs.absolutePosition(), 25);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // -3 marks the place after the last row. An empty set answers -1 instead, as a later test
    // checks.
    EXPECT_EQ(rs.absolutePosition(), -3);
    EXPECT_EQ(errorOf([&] { rs.field("family"); }), ErrorNumber::NoCurrentRow);
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    // With 25 rows, 26 is the first position too high and 0 the first too low; both are refused as
    // arguments rather than moving to eof or bof.
    EXPECT_EQ(errorOf([&] { rs.setAbsolutePosition(26); }), ErrorNumber::InvalidArgument);
    EXPECT_EQ(errorOf([&] { rs.setAbsolutePosition(0); }), ErrorNumber::InvalidArgument);
}

// The usual reading loop must visit each row once: 25 rounds, with eof set only by the moveNext
// that leaves row 25.
TEST_P(RecordsetTest, readLoopRunsUntilEof)
{
    int n = 0;
    rs.moveFirst();
    while (!rs.eof()) {
        ++n;
        rs.moveNext();
    }
    EXPECT_EQ(n, 25);
}

// Each case is a call and the error number it must give, run in table order against shared record
// sets. No failing call may spoil the state that the cases after it and the checks at the end
// depend on.
TEST_P(RecordsetTest, errorNumbersInTheirSituations)
{
    Recordset empty;
    empty.open("select * from abitur where kod_id < 0", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
               Store::Option::CmdText);
    // Stays closed throughout: the one case that tries to open it does so over a closed connection
    // and fails.
    Recordset closed;
    Connection closedConnection;

    struct Case {
        const char *name;
        std::function<void()> op;
        std::int32_t number;
    } cases[] = {
        {"field read on empty set", [&] { empty.field("family"); }, ErrorNumber::NoCurrentRow},
        {"field write on empty set", [&] { empty.setField("family", "x"); }, ErrorNumber::NoCurrentRow},
        {"update on empty set", [&] { empty.update(); }, ErrorNumber::NoCurrentRow},
        {"delete on empty set", [&] { empty.deleteCurrent(Store::Option::AffectCurrent); }, ErrorNumber::NoCurrentRow},
        {"move first on empty set", [&] { empty.moveFirst(); }, ErrorNumber::NoCurrentRow},
        {"position on empty set", [&] { empty.setAbsolutePosition(1); }, ErrorNumber::NoCurrentRow},
        {"record count of closed set", [&] { closed.recordCount(); }, ErrorNumber::ObjectClosed},
        {"field of closed set", [&] { closed.field("family"); }, ErrorNumber::ObjectClosed},
        {"close of closed set", [&] { closed.close(); }, ErrorNumber::ObjectClosed},
        {"requery of closed set", [&] { closed.requery(Store::Option::Unspecified); }, ErrorNumber::ObjectClosed},
        {"open over closed connection",
         [&] {
             closed.open(kRegister, closedConnection, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                         Store::Option::CmdText);
         },
         ErrorNumber::ConnectionClosed},
        {"open with no connection",
         [&] {
             // The connection argument is left out here, which counts as a closed connection and
             // not as a separate error.
             Recordset r;
             r.open(kRegister);
         },
         ErrorNumber::ConnectionClosed},
        {"unknown field", [&] { rs.field("nope"); }, ErrorNumber::FieldNotFound},
        {"a NUL inside the text",
         [&] {
             Recordset r;
             // The length is given so that the NUL is kept: 20 characters of "select * from
             // abitur", the NUL, and 8 of " where 0" make 29. Without it the string would end at
             // the NUL and become a valid query.
             r.open(std::string("select * from abitur\0 where 0", 29), cn, Store::Option::OpenDynamic,
                    Store::Option::LockOptimistic, Store::Option::CmdText);
         },
         ErrorNumber::ProviderError},
        {"two statements in one text",
         [&] {
             Recordset r;
             // The whole text must be refused, not just its second half ignored; the row count
             // after the loop shows that the delete did not run.
             r.open("select 1; delete from abitur", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                    Store::Option::CmdText);
         },
         ErrorNumber::ProviderError},
        {"a second statement after a comment",
         [&] {
             Recordset r;
             // The comment between the statements must not hide the second one from the check.
             r.open("select 1; /* x */ delete from abitur", cn, Store::Option::OpenDynamic,
                    Store::Option::LockOptimistic, Store::Option::CmdText);
         },
         ErrorNumber::ProviderError},
        {"a comment after the statement",
         [&] {
             Recordset r;
             // The opposite case: after the semicolon there is only a comment, so this is still
             // one statement and opens without error.
             r.open("select 1; -- count\n", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                    Store::Option::CmdText);
         },
         0},
        {"a blank text",
         [&] {
             Recordset r;
             // Blanks and a semicolon hold no statement at all, which is an error and not an empty
             // result.
             r.open(" ; ", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
         },
         ErrorNumber::ProviderError},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.op), c.number) << c.name;
    // Still 25 rows, so neither of the deletes hidden behind a first statement was carried out.
    EXPECT_EQ(countRows("true"), 25);

    // The refused calls above left the empty set open. It is at both ends at once, and its
    // position is -1.
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.absolutePosition(), -1);
}

// A record set keeps its rows after its connection closes, and an edit can even be begun; only the
// steps that need the database fail.
TEST_P(RecordsetTest, operationsFailWith3709AfterTheConnectionCloses)
{
    cn.close();
    // Tried before the edit below, because a requery during an edit is refused for that reason,
    // with NotInThisState.
    EXPECT_EQ(errorOf([&] { rs.requery(Store::Option::Unspecified); }), ErrorNumber::ConnectionClosed);
    // Changes the row in memory only, so it succeeds without a connection; the failure comes at
    // update.
    rs.setField("family", "Новая");
    EXPECT_EQ(errorOf([&] { rs.update(); }), ErrorNumber::ConnectionClosed);
}

TEST_P(RecordsetTest, nullReadAsTextOrNumberGives94)
{
    // Written past the record set, so rs sees the Nulls only after the requery, which also puts it
    // back on row 1, the changed one.
    db.exec("update abitur set family = NULL, kol_bal = NULL where kod_id = 1");
    rs.requery(Store::Option::Unspecified);
    EXPECT_TRUE(rs.field("family").isNull());
    // Reading the field is fine and isNull answers; it is the conversion that fails, for text as
    // well as for numbers.
    EXPECT_EQ(errorOf([&] { rs.field("family").toText(); }), ErrorNumber::InvalidUseOfNull);
    EXPECT_EQ(errorOf([&] { rs.field("kol_bal").toInt16(); }), ErrorNumber::InvalidUseOfNull);
}

TEST_P(RecordsetTest, theWholeRowReadsWhatEachFieldReads)
{
    // One vector refilled row after row, as a walk over the register reads it: a row with a Null,
    // rows whose texts are longer or shorter than the last one's, a change and an add under way.
    db.exec("update abitur set family = NULL where kod_id = 2");
    db.exec("update abitur set name = 'Очень-очень длинное имя' where kod_id = 3");
    rs.requery(Store::Option::Unspecified);
    std::vector<ValueView> views;
    // Compares the row read as a whole with the same row read field by field. The vector is
    // captured by reference and deliberately not cleared between calls, so anything left over from
    // the row before would show up as a difference.
    const auto expectFields = [&](const char *where) {
        rs.currentRowViews(views);
        // Leaves only the lambda when it fails, but that is enough to keep the loop below from
        // indexing past the end.
        ASSERT_EQ(views.size(), static_cast<std::size_t>(rs.fieldCount())) << where;
        for (int i = 0; i < rs.fieldCount(); ++i)
            EXPECT_EQ(views[static_cast<std::size_t>(i)].toValue(), rs.field(i)) << where << ", " << rs.fieldName(i);
    };
    // Goes from a plain row to one with a Null surname, to one with a long name, to a shorter one
    // and back to the first, so that each refill follows a row of a different shape.
    for (int position : {1, 2, 3, 4, 1}) {
        rs.setAbsolutePosition(position);
        expectFields("a stored row");
    }
    // Column 3 is the surname and column 4 the name, in the order of the table's columns.
    EXPECT_TRUE(views[3].type == Value::Type::Text && views[3].text == "Фамилия1");
    EXPECT_EQ(views[0].type, Value::Type::Integer); // the key is a number
    // From here the views must show the edited values, though nothing has been stored yet.
    rs.setField("name", "Изменено");
    expectFields("a change under way");
    EXPECT_EQ(views[4].text, "Изменено");
    rs.cancelUpdate();
    rs.addNew();
    rs.setField("family", "Петров");
    expectFields("an add under way");
    // The key of a new row is given by the database when the row is stored, so it is still Null
    // during the add.
    EXPECT_EQ(views[0].type, Value::Type::Null);
    rs.cancelUpdate();
    rs.moveLast();
    rs.moveNext();
    // The same error as reading a single field after the last row.
    EXPECT_EQ(errorOf([&] { rs.currentRowViews(views); }), ErrorNumber::NoCurrentRow);
}

TEST_P(RecordsetTest, rowsWrittenAnewManyTimesReadAsStored)
{
    // Each change writes its row anew and leaves the old bytes unused; past 64 KiB of them the
    // rows are packed again, between changes, deletions and additions.
    std::string longer, shorter;
    // Each letter takes two bytes in UTF-8, so this is 500 bytes long. Cutting it at byte 200
    // gives 100 whole letters; an odd length would split one.
    for (int i = 0; i < 250; ++i)
        longer += "ж";
    shorter = longer.substr(0, 200);
    // Half of the 250 rounds write 500 bytes and half a little over 200, more than 87,000 bytes in
    // names alone. That passes 64 KiB even after leaving out the last text of each row, which is
    // still in use.
    for (int i = 0; i < 250; ++i) {
        // Walks round the rows with the count as it is now: round 24 changes position 25 and round
        // 25 position 1 again. The count drops to 24 after the deletion in round 60 and is 25
        // again after the add in round 100.
        rs.setAbsolutePosition(i % rs.recordCount() + 1);
        rs.setField("name", i % 2 ? longer : shorter + std::to_string(i));
        rs.update();
        if (i == 60)
            rs.deleteCurrent(Store::Option::AffectCurrent);
        if (i == 100) {
            rs.addNew();
            rs.setField("family", "Петров");
            rs.update();
        }
    }
    // Reads the same rows straight from the database as the measure. The added row has the highest
    // key, so it stands last in both sets and the positions can be compared one to one.
    Recordset fresh;
    fresh.open(kRegister, cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    ASSERT_EQ(rs.recordCount(), fresh.recordCount());
    for (int position = 1; position <= fresh.recordCount(); ++position) {
        rs.setAbsolutePosition(position);
        fresh.setAbsolutePosition(position);
        for (int i = 0; i < fresh.fieldCount(); ++i)
            EXPECT_EQ(rs.field(i), fresh.field(i)) << position << ", " << fresh.fieldName(i);
    }
}

TEST_P(RecordsetTest, addNewStoresRowWithStoreAssignedKeyAtTheEnd)
{
    // Read before the add, while the last row by position is also the one with the highest key.
    const int lastKey = [&] {
        rs.moveLast();
        return rs.field("kod_id").toInt32();
    }();
    rs.addNew();
    rs.setField("family", "Петров");
    rs.setField("name", "Пётр");
    rs.setField("otch", ".");
    rs.setField("kod_spec", "21"); // the register hands the specialty over as text
    rs.setField("kol_bal", 0);
    rs.update();
    EXPECT_EQ(rs.recordCount(), 26);
    // The new row joins at the end and becomes the current row, so its key can be read at once
    // without a requery.
    EXPECT_EQ(rs.absolutePosition(), 26);
    EXPECT_EQ(rs.field("family").toText(), "Петров");
    // The text "21" was converted to the column's type, and the record set shows the converted
    // value, not the one handed in.
    EXPECT_EQ(rs.field("kod_spec").type(), Value::Type::Integer);
    EXPECT_EQ(rs.field("kod_spec").toInt16(), 21);
    const int newKey = rs.field("kod_id").toInt32();
    EXPECT_GT(newKey, lastKey);
    EXPECT_EQ(countRows("family = 'Петров' and kod_spec = 21"), 1);

    // Keys are never reused, even after the newest row is deleted.
    rs.deleteCurrent(Store::Option::AffectCurrent);
    // The deleted row had the highest key. A key computed as the highest one left plus one would
    // come out the same again.
    rs.addNew();
    rs.setField("family", "Сидоров");
    rs.update();
    EXPECT_GT(rs.field("kod_id").toInt32(), newKey);
}

TEST_P(RecordsetTest, deleteRemovesOnlyTheCurrentRow)
{
    rs.setAbsolutePosition(10);
    const int key = rs.field("kod_id").toInt32();
    rs.deleteCurrent(Store::Option::AffectCurrent);
    // The set drops the row itself, without a requery; the two counts after it show that the
    // stored table lost that row and no other.
    EXPECT_EQ(rs.recordCount(), 24);
    EXPECT_EQ(countRows("kod_id = " + std::to_string(key)), 0);
    EXPECT_EQ(countRows("true"), 24);
    rs.requery(Store::Option::Unspecified);
    EXPECT_EQ(rs.recordCount(), 24);
    EXPECT_EQ(rs.absolutePosition(), 1);
}

TEST_P(RecordsetTest, requerySeesRowsWrittenElsewhere)
{
    // A second connection stands in for another desk.
    Connection other;
    db.open(other);
    TestDatabase::addApplicants(other, 26, 27);
    // The new rows are already stored, yet the count stays: despite OpenDynamic the set holds the
    // rows it read until it is queried again.
    EXPECT_EQ(rs.recordCount(), 25);
    rs.requery(Store::Option::Unspecified);
    EXPECT_EQ(rs.recordCount(), 27);
}

// One row read again through the record set's own query and values, the others left as read.
struct RowAgainTest : RecordsetTest {
    // Applicants 1 and 10 .. 19, in key order; the shared one is a second record set on its rows.
    Recordset search, shared;
    void SetUp() override
    {
        RecordsetTest::SetUp();
        // The pattern goes in as a bound value, which readRowAgain uses again later. It matches
        // numbers 1 and 10 to 19 of the 25, so 11 rows: position 1 is applicant 1, position 2 is
        // applicant 10, and so on.
        search.open("select * from abitur where family like ? order by abitur.kod_id;", cn, Option::OpenDynamic,
                    Option::LockOptimistic, Option::CmdText, {Value("Фамилия1%")});
        // Needs search to be open already, since it takes over its rows instead of running a
        // query.
        shared.openOnRowsOf(search);
    }
    // Reads the keys through cell, which does not move the current row, so tests can call it
    // between position checks. Rows in cell count from 0 while positions count from 1; column 0 is
    // the key.
    std::vector<int> keys() const
    {
        std::vector<int> out;
        for (int row = 0; row < search.recordCount(); ++row)
            out.push_back(search.cell(row, 0).toInt32());
        return out;
    }
};

TEST_P(RowAgainTest, theRowTakesItsStoredValuesAndAWriteComparesWithThem)
{
    search.setAbsolutePosition(3); // applicant 11
    db.exec("update abitur set name = 'Иное' where kod_id = 11;");
    // This neighbour changes too but is not read again, so the set must go on showing its old
    // name.
    db.exec("update abitur set name = 'Другое' where kod_id = 12;");
    TestDatabase::addApplicants(cn, 26, 26); // not read: no other row is
    // Returns the position of the row, counted from 1, or 0 if it is not in the set afterwards.
    EXPECT_EQ(search.readRowAgain("kod_id", Value(11)), 3);
    EXPECT_EQ(search.absolutePosition(), 3);
    EXPECT_EQ(search.field("name").toText(), "Иное");
    // Row 3 in cell is position 4, applicant 12.
    EXPECT_EQ(search.cell(3, search.fieldIndex("name")).toText(), "Имя12");
    EXPECT_EQ(keys(), (std::vector<int>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // The record set on the same rows sees it at its own requery only.
    shared.setAbsolutePosition(3);
    // Sharing rows does not mean sharing this change: the second set keeps the values it had when
    // it was opened on them.
    EXPECT_EQ(shared.field("name").toText(), "Имя11");

    // The write compares with the values read again: no false conflict, and the other desk's
    // change is what it replaces.
    search.setField("name", "Моё");
    search.update();
    EXPECT_EQ(countRows("kod_id = 11 and name = 'Моё'"), 1);
    // A change after the reading is still a conflict.
    db.exec("update abitur set name = 'Третье' where kod_id = 11;");
    search.setField("name", "Снова");
    // The name stored last is neither the one read again nor the one written by this set, so the
    // write is refused and the edit stays open until it is cancelled.
    EXPECT_EQ(errorOf([&] { search.update(); }), ErrorNumber::RowChanged);
    search.cancelUpdate();
}

TEST_P(RowAgainTest, aRowTheQueryNoLongerGivesIsDroppedAndTheCurrentRowStaysCurrent)
{
    // The current row follows its applicant, not its number. In the second case applicant 13 is at
    // position 5; dropping applicant 10 before him moves him to 4. If the current row itself goes,
    // the next one takes its place, and if it was the last one the set ends up after the last row,
    // at -3.
    const struct {
        const char *name;
        int key;      // changed or deleted meanwhile, then read again
        bool deleted; // else he left the search
        int current;  // the record set's position before
        int position; // after
        int currentKey;
        std::vector<int> keys;
    } cases[] = {
        {"deleted, the current row", 12, true, 4, 4, 13, {1, 10, 11, 13, 14, 15, 16, 17, 18, 19}},
        {"left the search, before the current row", 10, false, 5, 4, 13, {1, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"left the search, after the current row", 19, false, 2, 2, 10, {1, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {"deleted, the last and current row", 19, true, 11, -3, 0, {1, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::to_string(c.key);
        // Starts each case from the full 11 rows, picking up the applicant put back at the end of
        // the case before.
        search.requery();
        db.exec(c.deleted ? "delete from abitur where kod_id = " + key + ";"
                          : "update abitur set family = 'Петров' where kod_id = " + key + ";");
        search.setAbsolutePosition(c.current);
        // Gives 0 both for a deleted row and for one that still exists but no longer fits the
        // pattern.
        EXPECT_EQ(search.readRowAgain("kod_id", Value(c.key)), 0);
        EXPECT_EQ(keys(), c.keys);
        EXPECT_EQ(search.absolutePosition(), c.position);
        // A key of 0 in the table means that no row is current afterwards, and reading the field
        // would fail.
        if (c.currentKey != 0) {
            EXPECT_EQ(search.field("kod_id").toInt32(), c.currentKey);
        }
        // Back as he was, with his own key.
        db.exec(c.deleted ? "insert into abitur (kod_id, family, name, otch, kol_bal) values (" + key + ", 'Фамилия" +
                                key + "', 'Имя', 'Отчество', 100);"
                          : "update abitur set family = 'Фамилия" + key + "' where kod_id = " + key + ";");
    }
}

TEST_P(RowAgainTest, aRowTheRecordSetLacksIsTakenInAtThePlaceGiven)
{
    TestDatabase::addApplicants(cn, 26, 26);
    // Gives the new applicant a surname that fits the search pattern; the seeded one for number 26
    // would not.
    db.exec("update abitur set family = 'Фамилия1а' where kod_id = 26;");
    search.setAbsolutePosition(2); // applicant 10
    EXPECT_EQ(search.readRowAgain("kod_id", Value(26)), 0) << "no place given: left out";
    EXPECT_EQ(search.recordCount(), 11);
    // The third argument is the position for a row the set does not have yet. It is taken
    // literally: applicant 26 goes before applicant 1, although the query sorts by key.
    EXPECT_EQ(search.readRowAgain("kod_id", Value(26), 1), 1);
    EXPECT_EQ(keys(), (std::vector<int>{26, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    // The insertion before it moves applicant 10 from position 2 to 3, and he stays current.
    EXPECT_EQ(search.absolutePosition(), 3);
    EXPECT_EQ(search.field("kod_id").toInt32(), 10);
    EXPECT_EQ(search.field("family").toText(), "Фамилия10");
    EXPECT_EQ(search.cell(0, search.fieldIndex("family")).toText(), "Фамилия1а");
    // Outside the search: nothing to take in.
    EXPECT_EQ(search.readRowAgain("kod_id", Value(2), 13), 0);
    EXPECT_EQ(search.recordCount(), 12);

    // A row known to be deleted is dropped without reading.
    EXPECT_TRUE(search.dropRow("kod_id", Value(1)));
    EXPECT_FALSE(search.dropRow("kod_id", Value(1)));
    EXPECT_EQ(search.absolutePosition(), 2);
    EXPECT_EQ(search.field("kod_id").toInt32(), 10);
    EXPECT_EQ(countRows("kod_id = 1"), 1) << "nothing is written";
}

TEST_P(RowAgainTest, isRefusedDuringAnEditAndAFailedReadChangesNothing)
{
    search.setAbsolutePosition(3);
    search.setField("otch", "Набрано");
    // Both calls would replace or remove rows under an open edit, so they are refused and what was
    // typed is kept.
    EXPECT_EQ(errorOf([&] { search.readRowAgain("kod_id", Value(11)); }), ErrorNumber::NotInThisState);
    EXPECT_EQ(errorOf([&] { search.dropRow("kod_id", Value(11)); }), ErrorNumber::NotInThisState);
    EXPECT_EQ(search.field("otch").toText(), "Набрано");
    search.cancelUpdate();
    EXPECT_EQ(errorOf([&] { search.readRowAgain("no_such_column", Value(11)); }), ErrorNumber::FieldNotFound);

    db.exec("update abitur set name = 'Иное' where kod_id = 11;");
    // With the table renamed away, the query itself fails. Only some error is asked for, since its
    // number is not the point here.
    cn.execute("ALTER TABLE abitur RENAME TO abitur_away");
    EXPECT_NE(errorOf([&] { search.readRowAgain("kod_id", Value(11)); }), 0);
    cn.execute("ALTER TABLE abitur_away RENAME TO abitur");
    EXPECT_EQ(search.recordCount(), 11);
    EXPECT_EQ(search.absolutePosition(), 3);
    // The stored name is "Иное" by now; the old value shows that the failed read did not touch the
    // row.
    EXPECT_EQ(search.field("name").toText(), "Имя11");
}

TEST_P(RecordsetTest, requeryDuringAnAddOrChangeIsRefusedAndKeepsTheEdit)
{
    rs.addNew();
    rs.setField("family", "Новый");
    // Refused rather than cancelling the add silently. The edit is still usable, as the fields set
    // after it and the update show.
    EXPECT_EQ(errorOf([&] { rs.requery(Store::Option::Unspecified); }), ErrorNumber::NotInThisState);
    EXPECT_EQ(rs.field("family").toText(), "Новый");
    rs.setField("name", "Имя");
    rs.setField("otch", ".");
    rs.setField("kol_bal", 0);
    rs.update();
    EXPECT_EQ(countRows("family = 'Новый'"), 1);

    rs.moveFirst();
    rs.setField("family", "Изменённая");
    EXPECT_EQ(errorOf([&] { rs.requery(Store::Option::Unspecified); }), ErrorNumber::NotInThisState);
    // Ends the edit, and with that the requery is allowed again.
    rs.cancelUpdate();
    rs.requery(Store::Option::Unspecified);
    EXPECT_EQ(rs.recordCount(), 26);
    EXPECT_EQ(countRows("family = 'Изменённая'"), 0);
}

TEST_P(RecordsetTest, optimisticUpdateRefusesARowChangedOrDeletedMeanwhile)
{
    Recordset second;
    // Both sets read the rows before either writes, so each holds the original values to compare
    // with.
    second.open(kRegister, cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    rs.setAbsolutePosition(3);
    second.setAbsolutePosition(3);

    rs.setField("family", "Первый");
    rs.update();
    second.setField("family", "Второй");
    // The row still exists, but its surname is no longer the one this set read, so the first
    // desk's change is kept.
    EXPECT_EQ(errorOf([&] { second.update(); }), ErrorNumber::RowChanged);
    second.cancelUpdate();
    EXPECT_EQ(countRows("family = 'Первый'"), 1);
    EXPECT_EQ(countRows("family = 'Второй'"), 0);

    // A change to another column of the same row still goes through: only the changed columns and
    // the key are compared.
    second.setField("kol_bal", 7);
    second.update();
    EXPECT_EQ(countRows("family = 'Первый' and kol_bal = 7"), 1);
    // A delete, though, compares the whole row: it would throw the other change away unseen.
    EXPECT_EQ(errorOf([&] { rs.deleteCurrent(Store::Option::AffectCurrent); }), ErrorNumber::RowChanged);
    EXPECT_EQ(countRows("kol_bal = 7"), 1);

    rs.setAbsolutePosition(4);
    second.setAbsolutePosition(4);
    rs.deleteCurrent(Store::Option::AffectCurrent);
    second.setField("name", "Никто");
    // A deleted row gives the same error as a changed one, for an update and for a delete.
    EXPECT_EQ(errorOf([&] { second.update(); }), ErrorNumber::RowChanged);
    second.cancelUpdate();
    EXPECT_EQ(errorOf([&] { second.deleteCurrent(Store::Option::AffectCurrent); }), ErrorNumber::RowChanged);
    EXPECT_EQ(countRows("true"), 24);
}

// Names are found and sorted with letter case and ё/е ignored, but a write compares them exactly:
// another desk's change that only a folding comparison misses is still a change.
TEST_P(RecordsetTest, aNameChangedMeanwhileOnlyInWaysSearchesIgnoreIsStillAConflict)
{
    // In each pair a search would treat the two names as equal or nearly so, while the stored text
    // differs.
    const struct {
        const char *name;
        const char *read;  // the surname as this record set read it
        const char *other; // what another desk stored meanwhile
    } cases[] = {
        {"letterCaseOnly", "петров", "Петров"},
        {"yoForYe", "Ёлкин", "Елкин"},
        {"trailingBlank", "Петров", "Петров "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.exec(std::string("update abitur set family = '") + c.read + "' where kod_id = 5");
        Recordset mine;
        mine.open(kRegister, cn, 2, 3, 1);
        mine.setAbsolutePosition(5);
        ASSERT_EQ(mine.field("family").toText(), c.read);
        // Comes after mine has read the row, which is what makes it a change by another desk.
        db.exec(std::string("update abitur set family = '") + c.other + "' where kod_id = 5");
        mine.setField("family", "Сидоров");
        EXPECT_EQ(errorOf([&] { mine.update(); }), ErrorNumber::RowChanged);
        mine.cancelUpdate();
        Recordset now;
        now.open("select family from abitur where kod_id = 5", cn, 2, 3, 1);
        // The other desk's spelling must still be there, exactly as it was stored.
        EXPECT_EQ(now.field("family").toText(), c.other);
    }
}

TEST_P(RecordsetTest, writtenValuesAreConvertedToTheColumnType)
{
    struct Case {
        const char *name;
        const char *column;
        Value value;
        std::int32_t error;
    } cases[] = {
        {"digits into small integer", "kol_bal", Value("12"), 0},
        {"blanks around digits", "kol_bal", Value(" 12 "), 0},
        {"half rounds to even", "kol_bal", Value(2.5), 0},
        {"letters into small integer", "kol_bal", Value("12abc"), ErrorNumber::TypeMismatch},
        {"empty text into small integer", "kol_bal", Value(""), ErrorNumber::TypeMismatch},
        {"beyond 16 bits", "kol_bal", Value(40000), ErrorNumber::Overflow},
        {"number into text", "family", Value(42), 0},
    };
    for (const auto &c : cases) {
        rs.setAbsolutePosition(1);
        // Covers both steps, as the table does not say whether the value is refused when it is set
        // or when it is stored.
        const std::int32_t got = errorOf([&] {
            rs.setField(c.column, c.value);
            rs.update();
        });
        EXPECT_EQ(got, c.error) << c.name;
        // A refused edit may still be open, and moving on stores a pending change; without the
        // cancel the next case could start with the old one.
        if (got)
            rs.cancelUpdate();
    }
    rs.requery(Store::Option::Unspecified);
    EXPECT_EQ(rs.field("kol_bal").toInt16(), 2);
    EXPECT_EQ(rs.field("family").toText(), "42");
}

TEST_P(RecordsetTest, textLongerThanItsColumnIsRefused)
{
    Recordset texts;
    cn.execute("insert into prikaz (kod_oplat, kod_form, txt_act) values (1, 1, '-')");
    texts.open("select * from prikaz where kod_oplat = 1 and kod_form = 1", cn, Store::Option::OpenDynamic,
               Store::Option::LockOptimistic, Store::Option::CmdText);
    std::string act;
    // 255 letters but 510 bytes: the column's limit counts characters, so this text just fits.
    for (int i = 0; i < 255; ++i)
        act += "ж";
    texts.setField("txt_act", act);
    texts.update();
    // One letter more is refused when it is set, before any update. The requery after it works, so
    // the refused value leaves no edit open.
    EXPECT_EQ(errorOf([&] { texts.setField("txt_act", act + "ж"); }), ErrorNumber::ValueTooLong);
    texts.requery(Store::Option::Unspecified);
    EXPECT_EQ(texts.field("txt_act").toText(), act);
}

TEST_P(RecordsetTest, keylessRowsAreWrittenOneAtATime)
{
    // Two rows alike in every column and no key to tell them apart, so a plain comparison of
    // values would match both.
    cn.execute("insert into raion values (1, 'Аламудун', 5), (1, 'Аламудун', 5)");
    Recordset districts;
    districts.open("select * from raion where raion.kod_obl=5 order by raion;", cn, Store::Option::OpenDynamic,
                   Store::Option::LockOptimistic, Store::Option::CmdText);
    ASSERT_EQ(districts.recordCount(), 2);
    // Must change one of the twins only. The other is then deleted, and exactly one row, the
    // changed one, may be left.
    districts.setField("raion", "Сокулук");
    districts.update();
    districts.moveNext();
    districts.deleteCurrent(Store::Option::AffectCurrent);
    // Counts the applicants, not the districts: the writes above must not have reached that table.
    EXPECT_EQ(countRows("true"), 25);
    Recordset check;
    check.open("select raion from raion", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
               Store::Option::CmdText);
    ASSERT_EQ(check.recordCount(), 1);
    EXPECT_EQ(check.field("raion").toText(), "Сокулук");
}

TEST_P(RecordsetTest, tableOpenAndCloneShareRowsWithOwnPositions)
{
    // A changed row keeps its place (a server moves it in storage).
    cn.execute("update facultet set facultet = 'Филологический' where kod_fac = 1");
    Recordset faculties;
    // CmdTable takes the text as a table name, so there is no "order by" to fix the order of rows.
    faculties.open("facultet", cn, Option::OpenKeyset, Option::LockOptimistic, Option::CmdTable);
    EXPECT_EQ(faculties.recordCount(), 3);
    EXPECT_EQ(faculties.field("kod_fac").toInt32(), 1);
    faculties.moveLast();
    // The copy starts on its first row, wherever the original stands, and the two then move
    // independently.
    auto copy = faculties.clone(Store::Option::Unspecified);
    EXPECT_EQ(copy->absolutePosition(), 1);
    EXPECT_EQ(copy->recordCount(), 3);
    EXPECT_EQ(faculties.absolutePosition(), 3);
    // Third row, second column, read without moving the copy.
    EXPECT_EQ(copy->cell(2, 1).toText(), "Юридический");
}

TEST_P(RecordsetTest, pendingChangeIsStoredWhenMovingOn)
{
    rs.setField("name", "Изменено");
    EXPECT_TRUE(rs.editing());
    // Leaving the row stores the pending change as update would; no explicit update is needed.
    rs.moveNext();
    EXPECT_FALSE(rs.editing());
    EXPECT_EQ(countRows("name = 'Изменено'"), 1);
}

TEST_P(RecordsetTest, likeAndEqualityIgnoreCaseAndYo)
{
    cn.execute("insert into abitur (family, name, otch, kol_bal) values ('Семёнов', 'А', 'Б', 0), "
               "('ИВАНОВ', 'В', 'Г', 0), ('O''Brien_x', 'Д', 'Е', 0)");
    // With the three added there are 28 applicants. "фамилия1%" finds number 1 and 10 to 19, so
    // 11. The pattern "семенов" must find the stored "Семёнов".
    struct Case {
        const char *where;
        int rows;
    } cases[] = {
        {"family like 'иванов%'", 1},
        {"family like 'семенов'", 1},
        {"family = 'СЕМЕНОВ'", 1},
        {"family = 'иванов'", 1},
        {"family like 'o''brien_x'", 1},
        {"family like 'o''brien%'", 1},
        {"family like 'o''brienXx'", 0}, // "_" is no wildcard
        {"family like '%'", 28},
        {"family like 'фамилия1%'", 11},
        // NULL on either side gives NULL; a pattern read from the row changes with every row.
        {"(family like null) is null", 28},
        {"(null like family) is null", 28},
        {"family like family", 28},
        {"name like family", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countRows(c.where), c.rows) << c.where;
}

} // namespace

namespace {

TEST_P(RecordsetTest, namesSortIgnoringCaseAndYo)
{
    cn.execute("insert into oblasti values (1, 'ошская'), (2, 'Баткенская'), (3, 'Ёлочная'), (4, 'Жайыл'), "
               "(5, 'етимская'), (6, 'Алайская')");
    Recordset regions;
    regions.open("select * from oblasti order by obl;", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                 Store::Option::CmdText);
    std::vector<std::string> names;
    for (; !regions.eof(); regions.moveNext())
        names.push_back(regions.field("obl").toText());
    // With ё read as е, "Ёлочная" comes before "етимская" because л precedes т, and both stand
    // between Б and Ж. The lower-case "ошская" sorts by its letter too and does not fall behind
    // the capitals for being lower case.
    EXPECT_EQ(names, (std::vector<std::string>{"Алайская", "Баткенская", "Ёлочная", "етимская", "Жайыл", "ошская"}));
}

TEST_P(RecordsetTest, refusedWritesAreExplainedInRussian)
{
    cn.execute("insert into oblasti values (1, 'Чуйская'), (2, 'Ошская')");
    Recordset regions;
    regions.open("select * from oblasti order by obl;", cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                 Store::Option::CmdText);
    // Sorted by name, the first row is "Ошская" with key 2, so key 1 collides with "Чуйская".
    regions.setField("kod_obl", 1);
    try {
        regions.update();
        // Reached only if the update did not throw.
        ADD_FAILURE() << "a duplicate key was stored";
    } catch (const Error &e) {
        EXPECT_EQ(e.number(), ErrorNumber::ProviderError);
        // Looks for a part of the message, so other text around it is allowed, but the table and
        // column must be named the same way on both backends.
        EXPECT_NE(e.description().find("такое значение уже есть в другой записи (поле oblasti.kod_obl)"),
                  std::string::npos)
            << e.description();
    }
}

} // namespace

namespace {

// Fills the register up to n applicants in one statement (the limit's counter follows each row).
void fillTo(Connection &cn, int n, int have)
{
    // k counts from 1 to n - have: for 32766 with 25 present it adds 32741 rows. The first step of
    // the recursion gives one row in any case, so n must be greater than have.
    cn.execute("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + std::to_string(n - have) +
               ") INSERT INTO abitur (family, name, otch, kol_bal) SELECT 'Ф', 'И', 'О', 0 FROM k");
}

TEST_P(RecordsetTest, everyStoredWriteOfAnApplicantIsLoggedInItsTransactionAndNoRefusedOne)
{
    rs.setAbsolutePosition(2);
    rs.setField("family", "Изменённая");
    rs.setField("kol_bal", 102); // unchanged: not listed
    rs.update();
    // A change that changes no value is not logged at all.
    rs.setAbsolutePosition(5);
    rs.setField("family", "Фамилия5");
    rs.setField("kol_bal", 105);
    rs.update();
    rs.addNew();
    rs.setField("family", "Новый");
    rs.update();
    const int added = rs.field("kod_id").toInt32();
    // Still applicant 3: the new row went to the end and moved nothing.
    rs.setAbsolutePosition(3);
    rs.deleteCurrent(Store::Option::AffectCurrent);

    // Refused writes leave no record: a row changed meanwhile, and one the database refuses.
    Recordset stale;
    // Opened after the deletion, so applicant 4 is at position 3 here and applicant 5 at position
    // 4.
    stale.open(kRegister, cn, Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    db.exec("update abitur set name = 'Другое' where kod_id = 4");
    stale.setAbsolutePosition(3);
    stale.setField("name", "Моё");
    EXPECT_EQ(errorOf([&] { stale.update(); }), ErrorNumber::RowChanged);
    stale.cancelUpdate();
    // From here the database itself refuses updates, so the next write passes the comparison with
    // the row and fails only when it is stored.
    db.refuseWrites("UPDATE");
    stale.setAbsolutePosition(4);
    stale.setField("name", "Моё");
    EXPECT_EQ(errorOf([&] { stale.update(); }), ErrorNumber::ProviderError);
    stale.cancelUpdate();

    Recordset who;
    // The login to expect in the log: the server's own user there, a fixed name for the file
    // database.
    who.open(GetParam() == TestSupport::Backend::Server ? "select current_user as u" : "select 'tester' as u", cn,
             Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    Recordset log;
    log.open("select login, kod_id, action, changes, log_time from abitur_log order by kod_log", cn,
             Store::Option::OpenDynamic, Store::Option::LockOptimistic, Store::Option::CmdText);
    struct Entry {
        std::int32_t key;
        const char *action;
        const char *changesStartWith;
    };
    // In the order the writes were made, which the log query follows by kod_log. An add shows an
    // empty old value before the arrow, a deletion shows the old key with nothing after it.
    std::vector<Entry> expected = {
        {2, "change", "family: Фамилия2 → Изменённая"}, {added, "add", "kod_id:  → "}, {3, "delete", "kod_id: 3 → "}};
    // A server keeps the log itself: a change made past the store is logged as well.
    if (GetParam() == TestSupport::Backend::Server)
        expected.push_back({4, "change", "name: "});
    ASSERT_EQ(log.recordCount(), static_cast<int>(expected.size()));
    for (const auto &e : expected) {
        EXPECT_EQ(log.field("login").toText(), who.field("u").toText()) << e.action;
        EXPECT_EQ(log.field("kod_id").toInt32(), e.key) << e.action;
        EXPECT_EQ(log.field("action").toText(), e.action);
        // rfind with start 0 can match only at the beginning, so this tests for a prefix.
        EXPECT_EQ(log.field("changes").toText().rfind(e.changesStartWith, 0), 0u) << log.field("changes").toText();
        EXPECT_EQ(log.field("log_time").toText().size(), 23u) << log.field("log_time").toText();
        log.moveNext();
    }
    log.moveFirst();
    // Compared in full this time: a prefix would not show that the unchanged kol_bal is left out.
    EXPECT_EQ(log.field("changes").toText(), "family: Фамилия2 → Изменённая");
}

TEST_P(RecordsetTest, theRegisterHoldsAtMost32767ApplicantsWhateverAdds)
{
    // One short of the limit, so the next add is the last that fits and the one after it must
    // fail. The set rs still holds only the 25 rows it read.
    fillTo(cn, 32766, 25);
    rs.addNew();
    rs.setField("family", "Последний");
    rs.update();
    rs.addNew();
    rs.setField("family", "Лишний");
    try {
        rs.update();
        ADD_FAILURE() << "the 32768th applicant was stored";
    } catch (const Error &e) {
        // The message has to tell the user the limit itself.
        EXPECT_NE(e.description().find("32767"), std::string::npos) << e.description();
    }
    rs.cancelUpdate();
    // Sent straight to the connection without a record set, and refused as well: the limit is kept
    // in the database.
    EXPECT_EQ(errorOf([&] { cn.execute("insert into abitur (family) values ('В обход')"); }),
              ErrorNumber::ProviderError);
    EXPECT_EQ(countRows("true"), 32767);
    // A delete makes room again.
    rs.moveFirst();
    rs.deleteCurrent(Store::Option::AffectCurrent);
    rs.addNew();
    rs.setField("family", "Снова");
    rs.update();
    EXPECT_EQ(countRows("true"), 32767);
}

} // namespace

// Several writes made one: inside a transaction the caller opened, each Update joins it, so the
// caller's ROLLBACK takes them all back and its COMMIT keeps them all.
TEST_P(RecordsetTest, writesInsideTheCallersTransactionJoinIt)
{
    // ROLLBACK runs first, so the two rows counted after COMMIT can only come from the second
    // round.
    for (const char *end : {"ROLLBACK", "COMMIT"}) {
        cn.execute("BEGIN");
        rs.setAbsolutePosition(1);
        rs.setField("kol_bal", Value(201));
        rs.update();
        rs.setAbsolutePosition(2);
        rs.setField("kol_bal", Value(202));
        rs.update();
        cn.execute(end);
        const int expected = std::string(end) == "COMMIT" ? 2 : 0;
        EXPECT_EQ(countRows("kol_bal in (201, 202)"), expected) << end;
        // After the ROLLBACK the set still shows 201 and 202, which the database no longer has. It
        // must read the old values again before the second round changes the same rows.
        rs.requery();
    }
    // Outside one, every Update is its own transaction as before.
    rs.setAbsolutePosition(3);
    rs.setField("kol_bal", Value(203));
    rs.update();
    EXPECT_EQ(countRows("kol_bal = 203"), 1);
}

// Runs the suite once per backend; the lambda puts the backend's name into the test name instead
// of a number.
INSTANTIATE_TEST_SUITE_P(Backends, RecordsetTest,
                         ::testing::Values(TestSupport::Backend::File, TestSupport::Backend::Server),
                         [](const auto &info) { return std::string(TestSupport::backendName(info.param)); });

// The derived fixture is a suite of its own and does not inherit the parameters above. Its tests
// need their own list to run at all.
INSTANTIATE_TEST_SUITE_P(Backends, RowAgainTest,
                         ::testing::Values(TestSupport::Backend::File, TestSupport::Backend::Server),
                         [](const auto &info) { return std::string(TestSupport::backendName(info.param)); });
