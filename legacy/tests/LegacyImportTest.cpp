// Moving an old register into a new one, from the rows the Jet reader hands over: a small clean
// register described as rows, and one change to it per kind of dirty data.
#include "legacy/LegacyImport.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/TextFold.h"
#include "store/testing/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Legacy::LegacyTable;
using Store::Value;

// Builds one old-file table for the tests. Each column is declared "Text" of width 50 whatever its
// cells hold, so a number's type comes from the Value itself. The declared width does not limit
// the import either: a 3000-character text in such a column is accepted below. Tests that need a
// column whose type cannot be carried over put one in by hand.
LegacyTable table(const std::string &name, const std::vector<std::string> &columns,
                  std::vector<std::vector<Value>> rows)
{
    // The rows are taken as given, so each one needs as many cells as there are column names, in
    // the same order.
    LegacyTable t{name, {}, std::move(rows)};
    for (const auto &c : columns)
        t.columns.push_back({c, "Text", 50, true});
    return t;
}

// Column names in the old file's own spelling: letter case differs from the register's.
std::vector<LegacyTable> cleanRegister()
{
    // The tests count on these rows: 2+2+2+2+2+1+2+1+1+1 make 16. Each code in a row points at a
    // row that is present, except the empty kod_idp of applicant 9. The keys 5 and 9 leave a gap,
    // so numbering by highest key can be told from numbering by row count. The position of the
    // tables matters too, since one test cuts the list from index 8.
    return {
        table("Facultet", {"KOD_FAC", "Facultet"}, {{1, "Филологический"}, {2, "Экономический"}}),
        table("spec", {"kod_spec", "name_spec", "shifr_spec", "kod_fac"},
              {{11, "Филология", "031001", 1}, {21, "Финансы и кредит", "080105", 2}}),
        table("otdel", {"kod_otdel", "otdel_kr"}, {{1, "рус"}, {2, "кырг"}}),
        table("formobuch", {"kod_form", "form_obuch"}, {{1, "дневная"}, {2, "заочная"}}),
        table("oplata", {"kod_oplat", "form_oplat"}, {{1, "бюджет"}, {2, "контракт"}}),
        table("tb_prikaz", {"kod_idp", "prikaz_n"}, {{1, "12-к"}}),
        table("ABITUR",
              {"Kod_ID", "kod_fac", "kod_spec", "Family", "Name", "Otch", "kod_otdel", "kod_form", "kod_oplat",
               "kod_idp", "kol_bal"},
              {{5, 1, 11, "Иванов", "Иван", "Иванович", 1, 1, 1, 1, 200},
               {9, 2, 21, "Петрова", "Анна", "Сергеевна", 2, 2, 2, Value(), 180}}),
        table("prikaz", {"kod_oplat", "kod_form", "prikaz", "osnov", "rector", "preds", "data_p", "otvet", "txt_act"},
              {{1, 1, "в число студентов", "протокол № 5", "Ректору", "к зачислению", "1998-08-01", "Жумабекова",
                "Акт передачи"}}),
        table("oblasti", {"kod_obl", "obl"}, {{1, "Чуйская область"}}),
        table("raion", {"kod_raion", "raion", "kod_obl"}, {{101, "Аламудунский район", 1}}),
    };
}

// Only the table's own name is folded, so callers pass lower case: "abitur" finds "ABITUR", but
// "ABITUR" would find nothing. The reference points into the vector and lasts until tables are
// added or removed.
LegacyTable &tableOf(std::vector<LegacyTable> &tables, const std::string &name)
{
    for (auto &t : tables) {
        if (Store::lowerAscii(t.name) == name)
            return t;
    }
    // A misspelt name stops the test here; otherwise a case would go on with an unchanged register
    // and prove nothing.
    throw std::logic_error("no fixture table " + name);
}

// Rows count from 0 here but from 1 in the import's messages: row 1 of "abitur" is the applicant
// with key 9, reported as «строка 2». A row past the end throws through at().
void setCell(std::vector<LegacyTable> &tables, const std::string &name, std::size_t row, const std::string &column,
             const Value &value)
{
    LegacyTable &t = tableOf(tables, name);
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
        if (Store::lowerAscii(t.columns[c].name) == column) {
            t.rows.at(row).at(c) = value;
            return;
        }
    }
    throw std::logic_error("no fixture column " + column);
}

// The match is exact, because a plan names its tables in the register's spelling and keeps the old
// file's spelling apart in source. The result refers into the plan, which has to outlive it.
const Legacy::TableImport &importOf(const Legacy::ImportPlan &plan, const std::string &name)
{
    for (const auto &t : plan.tables) {
        if (t.table == name)
            return t;
    }
    throw std::logic_error("no planned table " + name);
}

// Joins the lines so that one find() searches them all, and so that a failed check can print them.
std::string allLines(const std::vector<std::string> &lines)
{
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

TEST(LegacyImportTest, aCleanRegisterIsTakenWholeWithItsKeysAndTypes)
{
    const auto plan = Legacy::planImport(cleanRegister());
    EXPECT_EQ(plan.refusedCount(), 0u);
    EXPECT_EQ(plan.importedCount(), 16u);
    // The empty kod_idp of applicant 9 must not count as a dangling code: only a code that is
    // filled in can point nowhere.
    EXPECT_TRUE(plan.danglingCodes.empty()) << allLines(plan.danglingCodes);
    EXPECT_TRUE(plan.extraTables.empty());
    EXPECT_TRUE(plan.extraColumns.empty());
    ASSERT_EQ(plan.tables.size(), 10u);
    EXPECT_EQ(plan.tables.front().table, "facultet");
    EXPECT_EQ(plan.tables.front().source, "Facultet");
    const auto &abitur = importOf(plan, "abitur");
    ASSERT_EQ(abitur.rows.size(), 2u);
    // The whole row is compared, so a shifted column, a changed type or an empty cell turned into
    // 0 or "" would show up here.
    EXPECT_EQ(abitur.rows[1], (std::vector<Value>{9, 2, 21, "Петрова", "Анна", "Сергеевна", 2, 2, 2, Value(), 180}));
}

// Each kind of dirty data: what happens to the row, and what the report says about it.
TEST(LegacyImportTest, dirtyRowsAreRefusedOrKeptAndAlwaysNamed)
{
    // One change to a clean register and what it must lead to. The table named is the one whose
    // rows are counted; a dangling code may turn up in another table, as when a refused faculty
    // leaves its specialty and applicant without one.
    struct Case {
        const char *name;
        std::function<void(std::vector<LegacyTable> &)> change;
        const char *table;
        std::size_t imported;
        std::string refused;  // a piece of the refused line; empty: none refused
        std::string dangling; // a piece of a dangling-code line; empty: none
    };
    // Both texts are longer than the declared 50, but limits go by the register's column: 300
    // characters are too many for txt_act, while 3000 fit in prikaz. The cases capture these
    // strings by reference, so they must outlive the array.
    const std::string longText(300, 'x');
    const std::string fitting(3000, 'z');
    // A value that cannot be stored refuses its row; a code that points nowhere only gets
    // reported. With kod_fac = 40000 applicant 5 is refused, leaving 1 row, and the code is not
    // also listed as dangling. With kod_fac = 7 both applicants stay and one dangling line
    // appears.
    const Case cases[] = {
        {"a text longer than its column", [&](auto &t) { setCell(t, "prikaz", 0, "txt_act", longText); }, "prikaz", 0,
         "prikaz, строка 1, kod_oplat = «1», kod_form = «1»: поле txt_act: текст длиной 300 знаков не помещается", ""},
        {"a long text the column can hold", [&](auto &t) { setCell(t, "prikaz", 0, "prikaz", fitting); }, "prikaz", 1,
         "", ""},
        {"a code outside 16 bits", [](auto &t) { setCell(t, "abitur", 0, "kod_fac", 40000); }, "abitur", 1,
         "abitur, строка 1, kod_id = «5»: поле kod_fac: число «40000» вне допустимого диапазона (от -32768 до 32767)",
         ""},
        {"a negative code outside 16 bits", [](auto &t) { setCell(t, "facultet", 1, "kod_fac", -32769); }, "facultet",
         1, "facultet, строка 2, kod_fac = «-32769»: поле kod_fac: число", "kod_fac = 2 — нет такого факультета"},
        {"a word in a code column", [](auto &t) { setCell(t, "abitur", 1, "kod_spec", "21а"); }, "abitur", 1,
         "abitur, строка 2, kod_id = «9»: поле kod_spec: значение «21а» не является числом", ""},
        {"a code written as a number text", [](auto &t) { setCell(t, "abitur", 1, "kod_otdel", " 2 "); }, "abitur", 2,
         "", ""},
        {"an applicant of a faculty that does not exist", [](auto &t) { setCell(t, "abitur", 0, "kod_fac", 7); },
         "abitur", 2, "", "abitur, kod_id = «5»: kod_fac = 7 — нет такого факультета (таблица facultet)"},
        {"an applicant of a specialty and department that do not exist",
         [](auto &t) {
             // Two dangling codes in one row still leave it imported. Only the department's line
             // is looked for.
             setCell(t, "abitur", 1, "kod_spec", 99);
             setCell(t, "abitur", 1, "kod_otdel", 3);
         },
         "abitur", 2, "", "kod_otdel = 3 — нет такого отделения"},
        {"a duplicate key", [](auto &t) { setCell(t, "abitur", 1, "kod_id", 5); }, "abitur", 1,
         "abitur, строка 2, kod_id = «5»: такой ключ уже есть в строке 1", ""},
        {"a duplicate key spelt as text", [](auto &t) { setCell(t, "otdel", 1, "kod_otdel", "1"); }, "otdel", 1,
         "otdel, строка 2, kod_otdel = «1»: такой ключ уже есть в строке 1",
         "abitur, kod_id = «9»: kod_otdel = 2 — нет такого отделения"}, // the refused row leaves its applicants without
        {"a required code left empty", [](auto &t) { setCell(t, "spec", 0, "kod_fac", Value()); }, "spec", 1,
         "spec, строка 1, kod_spec = «11»: поле kod_fac пусто",
         "abitur, kod_id = «5»: kod_spec = 11 — нет такой специальности"},
        {"an applicant without a key", [](auto &t) { setCell(t, "abitur", 0, "kod_id", Value()); }, "abitur", 1,
         "abitur, строка 1, kod_id = пусто: поле kod_id пусто", ""},
        {"an empty name, which the register allows", [](auto &t) { setCell(t, "abitur", 0, "family", Value()); },
         "abitur", 2, "", ""},
        {"several faults in one row are named together",
         [](auto &t) {
             // The cells are spoiled in the opposite order to the columns, while the expected
             // message names kod_form first: faults follow column order. The double 1e6 must be
             // printed as 1000000, without an exponent.
             setCell(t, "abitur", 0, "kol_bal", "много");
             setCell(t, "abitur", 0, "kod_form", 1e6);
         },
         "abitur", 1,
         "поле kod_form: число «1000000» вне допустимого диапазона (от -32768 до 32767); поле kol_bal: "
         "значение «много» не является числом",
         ""},
    };
    for (const Case &c : cases) {
        // A fresh register for each case, so that one change cannot affect the next.
        auto tables = cleanRegister();
        c.change(tables);
        const auto plan = Legacy::planImport(tables);
        const auto &t = importOf(plan, c.table);
        EXPECT_EQ(t.rows.size(), c.imported) << c.name;
        // No row may vanish unreported: for a duplicate applicant key, 1 imported and 1 refused
        // add up to the 2 read.
        EXPECT_EQ(t.rows.size() + t.refused.size(), t.read) << c.name << ": every row read is imported or refused";
        // With no refusal expected the whole plan is checked, not just the case's table, so a side
        // effect elsewhere fails the case as well.
        if (c.refused.empty()) {
            EXPECT_EQ(plan.refusedCount(), 0u) << c.name << "\n" << allLines(t.refused);
        } else {
            EXPECT_NE(allLines(t.refused).find(c.refused), std::string::npos) << c.name << "\n" << allLines(t.refused);
        }
        // Here too an empty expectation means no dangling code in the entire plan, while a filled
        // one needs just one matching line.
        if (c.dangling.empty()) {
            EXPECT_TRUE(plan.danglingCodes.empty()) << c.name << "\n" << allLines(plan.danglingCodes);
        } else {
            EXPECT_NE(allLines(plan.danglingCodes).find(c.dangling), std::string::npos) << c.name << "\n"
                                                                                        << allLines(plan.danglingCodes);
        }
        // The plan's lines must also reach the text the user reads. The last argument is false for
        // a real import and true for a check that writes nothing.
        const std::string report = Legacy::importReport(plan, "old.mdb", "new.mdb", false);
        if (!c.refused.empty()) {
            EXPECT_NE(report.find(c.refused), std::string::npos) << c.name << "\n" << report;
        }
        if (!c.dangling.empty()) {
            EXPECT_NE(report.find(c.dangling), std::string::npos) << c.name << "\n" << report;
        }
    }
}

TEST(LegacyImportTest, aFileWithoutTheRegistersTablesOrColumnsIsRefusedNamingAllThatIsMissing)
{
    auto tables = cleanRegister();
    // Cutting from index 8 to the end depends on the order in cleanRegister(). It comes before the
    // reference to abitur is taken.
    tables.erase(tables.begin() + 8, tables.end()); // oblasti, raion
    auto &abitur = tableOf(tables, "abitur");
    // The last cell of each row goes along with the column, so rows and columns stay the same
    // length and only the missing column is at fault.
    abitur.columns.pop_back(); // kol_bal
    for (auto &row : abitur.rows)
        row.pop_back();
    // A renamed column counts as missing under the register's name.
    tableOf(tables, "spec").columns[1].name = "name_specialty";
    // The column is present but its type cannot be carried over, so it is reported among the
    // missing ones with the type in brackets.
    tableOf(tables, "otdel").columns[1] = {"otdel_kr", "OLE Object", 0, false};
    // Caught by hand because the description has to be examined. One error must name all five
    // faults, so that the user need not repair the old file one attempt at a time.
    try {
        Legacy::planImport(tables);
        FAIL() << "accepted";
    } catch (const Store::Error &e) {
        for (const char *missing :
             {"oblasti", "raion", "abitur.kol_bal", "spec.name_spec", "otdel.otdel_kr (тип OLE Object не переносится)"})
            EXPECT_NE(e.description().find(missing), std::string::npos) << missing << ": " << e.description();
    }
}

TEST(LegacyImportTest, tablesAndColumnsTheRegisterHasNoPlaceForAreListed)
{
    auto tables = cleanRegister();
    // Added before the reference to abitur is taken, as push_back may move the tables and leave an
    // earlier reference dangling.
    tables.push_back(table("Switchboard Items", {"SwitchboardID"}, {{1}}));
    auto &abitur = tableOf(tables, "abitur");
    // The same OLE type that stops the import in otdel_kr is merely listed here, because the
    // register has no column foto. Each row gets an empty cell to match.
    abitur.columns.push_back({"foto", "OLE Object", 0, false});
    for (auto &row : abitur.rows)
        row.emplace_back();
    const auto plan = Legacy::planImport(tables);
    // Extra names keep the old file's spelling, "ABITUR.foto" rather than "abitur.foto", so that
    // the user can find them there.
    EXPECT_EQ(plan.extraTables, std::vector<std::string>{"Switchboard Items"});
    EXPECT_EQ(plan.extraColumns, std::vector<std::string>{"ABITUR.foto"});
    // Still 16: the row of the extra table is not counted.
    EXPECT_EQ(plan.importedCount(), 16u);
    const std::string report = Legacy::importReport(plan, "old.mdb", "new.mdb", false);
    EXPECT_NE(report.find("Не перенесены таблицы, которых нет в реестре: Switchboard Items"), std::string::npos);
    EXPECT_NE(report.find("Не перенесены поля, которых нет в реестре: ABITUR.foto"), std::string::npos);
}

TEST(LegacyImportTest, moreApplicantsThanTheRegisterHoldsAreRefused)
{
    // Both sides of the limit: 32767 applicants pass, 32768 do not.
    for (const std::size_t count : {Legacy::kMaxApplicants, Legacy::kMaxApplicants + 1}) {
        auto tables = cleanRegister();
        auto &abitur = tableOf(tables, "abitur");
        abitur.rows.clear();
        // Keys run from 1 to count and the other codes point at clean rows, so at the limit
        // nothing else can refuse a row. One past it, the last key no longer fits in 16 bits, yet
        // the answer must be an error for the whole file, not one refused row.
        for (std::size_t i = 1; i <= count; ++i)
            abitur.rows.push_back({static_cast<int>(i), 1, 11, "Иванов", "Иван", "Иванович", 1, 1, 1, 1, 200});
        if (count <= Legacy::kMaxApplicants) {
            // The plan is a temporary here; the reference into it is used within the same
            // expression, before the plan is destroyed.
            EXPECT_EQ(importOf(Legacy::planImport(tables), "abitur").rows.size(), count);
        } else {
            try {
                Legacy::planImport(tables);
                // ADD_FAILURE records the failure and goes on, where FAIL would return from the
                // test.
                ADD_FAILURE() << "accepted " << count;
            } catch (const Store::Error &e) {
                EXPECT_NE(e.description().find("32768 абитуриентов"), std::string::npos) << e.description();
                EXPECT_NE(e.description().find("32767"), std::string::npos) << e.description();
            }
        }
    }
}

TEST(LegacyImportTest, theReportCountsEveryTableAndSaysWhetherAnythingWasWritten)
{
    auto tables = cleanRegister();
    // Applicant 9 now repeats key 5, so abitur gives 2 read, 1 imported, 1 refused, and the total
    // becomes 16, 15, 1.
    setCell(tables, "abitur", 1, "kod_id", 5);
    const auto plan = Legacy::planImport(tables);
    const std::string written = Legacy::importReport(plan, "C:/old/pk_base.mdb", "D:/new/data/pk_base.mdb", false);
    EXPECT_NE(written.find("Перенос данных из C:/old/pk_base.mdb в D:/new/data/pk_base.mdb"), std::string::npos);
    // The spacing is part of the check. The first number ends at character 23 in each of these
    // lines, also after «Всего», so the padding has to count Cyrillic letters as characters and
    // not as bytes.
    EXPECT_NE(written.find("abitur                2           1         1\n"), std::string::npos) << written;
    EXPECT_NE(written.find("facultet              2           2         0\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Всего                16          15         1\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Записей, которые не перенесены: 1."), std::string::npos) << written;
    // A clean plan with the last argument true: the report must say that nothing was written and
    // that all rows could be moved.
    const std::string checked = Legacy::importReport(Legacy::planImport(cleanRegister()), "old.mdb", "new.mdb", true);
    EXPECT_NE(checked.find("(ничего не записано)"), std::string::npos) << checked;
    EXPECT_NE(checked.find("Все записи можно перенести."), std::string::npos) << checked;
}

// The name is joined into the SQL text because a table cannot be a query parameter; callers pass
// fixed names. count(*) yields one row even for an empty table, so the field is read without
// checking for a row.
std::int64_t count(Store::Connection &c, const std::string &table)
{
    Store::Recordset rs;
    rs.open("SELECT count(*) FROM " + table, c, Store::Option::OpenStatic, Store::Option::LockReadOnly,
            Store::Option::CmdText);
    return rs.field(0).toInt64();
}

TEST(LegacyImportTest, writesEveryRowWithItsKeyAndNewApplicantsNumberPastTheHighestKey)
{
    TestSupport::TestDatabase db(0, false);
    Store::Connection c;
    db.open(c);
    std::vector<std::string> seen;
    // The callback is told each table's name and row count as the import proceeds, which records
    // the order of writing.
    Legacy::writeImport(c, Legacy::planImport(cleanRegister()), [&](const std::string &table, std::size_t rows) {
        seen.push_back(table + ":" + std::to_string(rows));
    });
    // Tables that others point to come first: facultet before spec, both before abitur, oblasti
    // before raion.
    EXPECT_EQ(seen, (std::vector<std::string>{"facultet:2", "spec:2", "otdel:2", "formobuch:2", "oplata:2",
                                              "tb_prikaz:1", "abitur:2", "prikaz:1", "oblasti:1", "raion:1"}));
    Store::Recordset rs;
    rs.open("SELECT kod_id, family, kod_idp, kol_bal FROM abitur ORDER BY kod_id", c, Store::Option::OpenStatic,
            Store::Option::LockReadOnly, Store::Option::CmdText);
    // An ASSERT, since the lines below read the last row and make no sense without it. Ordered by
    // kod_id, that is applicant 9.
    ASSERT_EQ(rs.recordCount(), 2);
    rs.moveLast();
    EXPECT_EQ(rs.field("kod_id"), Value(9));
    EXPECT_EQ(rs.field("family"), Value("Петрова"));
    // The empty code must arrive as an empty value and not as 0.
    EXPECT_EQ(rs.field("kod_idp"), Value());
    EXPECT_EQ(rs.field("kol_bal"), Value(180));
    // Closed so that the same recordset can be opened on another query.
    rs.close();
    // No kod_id is given, so the database numbers the row. It must go on from the highest imported
    // key, 9 + 1 = 10; numbering from 1 would run into key 5 later.
    c.execute("INSERT INTO abitur (family) VALUES ('Новиков')");
    rs.open("SELECT max(kod_id) FROM abitur", c, Store::Option::OpenStatic, Store::Option::LockReadOnly,
            Store::Option::CmdText);
    EXPECT_EQ(rs.field(0), Value(10));
    EXPECT_EQ(count(c, "raion"), 1);
}

TEST(LegacyImportTest, aFailedWriteLeavesTheRegisterAsItWas)
{
    const auto plan = Legacy::planImport(cleanRegister());
    {
        // Stopped part-way, after some tables were written.
        TestSupport::TestDatabase db(0, false);
        Store::Connection c;
        db.open(c);
        // The callback's own exception must come through with its type intact, after the write has
        // been undone.
        EXPECT_THROW(Legacy::writeImport(c, plan,
                                         [](const std::string &table, std::size_t) {
                                             if (table == "abitur")
                                                 throw std::runtime_error("stopped");
                                         }),
                     std::runtime_error);
        // Counted on the connection that did the writing, which would still see its own
        // uncommitted rows: 0 means they were rolled back.
        for (const char *table : {"facultet", "spec", "abitur"})
            EXPECT_EQ(count(c, table), 0) << table;
    }
    {
        // Refused by the database: the register already holds faculty 1.
        TestSupport::TestDatabase db(0, true);
        Store::Connection c;
        db.open(c);
        // Taken from the database, so the test does not depend on how many faculties the fixture
        // holds.
        const auto before = count(c, "facultet");
        // Called without a callback, which is optional. facultet is written first, so its key 1
        // clashes before applicants are reached.
        EXPECT_THROW(Legacy::writeImport(c, plan), Store::Error);
        EXPECT_EQ(count(c, "facultet"), before);
        EXPECT_EQ(count(c, "abitur"), 0);
    }
}

} // namespace
