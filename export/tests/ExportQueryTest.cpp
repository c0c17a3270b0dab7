/*
 * Checks the text-building parts of the export: the SQL for the applicants and the stored texts,
 * the numbered and descriptive document names, and the cutting of field text to its column. Most
 * checks compare whole strings, so a changed blank or letter case fails them. The export query is
 * also put to SQLite, which must plan it through an index and without a sort. The number draw is
 * tested for covering its range and for an even spread of first numbers.
 */
#include "export/DocumentNames.h"
#include "export/ExportQuery.h"
#include "export/StoredTexts.h"
#include "store/Recordset.h"
#include "store/testing/TestDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <set>

using namespace Export;

namespace {

// Each case runs through both parameterised tests below, so the five cases make ten tests.
struct QueryCase {
    // Becomes the suffix of the test's name, so it has to be unique and hold only letters, digits
    // or underscores.
    const char *name;
    // In {1, 2, 7, 3, true, Order} the 1, 2 and 7 turn up as kod_oplat, kod_form and kod_idp. The
    // 3 is used for an act only, as kod_fac=3. The flag decides whether kod_idp is filtered on,
    // and an act ignores it.
    ExportChoice choice;
    const char *expected;
};

// Written out whole, so that a lost blank (two before "Where", two after "facultet.kod_fac And")
// or a changed case shows.
const QueryCase kQueries[] = {
    {"withOrderNumber",
     {1, 2, 7, 3, true, DocumentKind::Order},
     "SELECT facultet.facultet, abitur.kod_spec, spec.name_spec, spec.shifr_spec, otdel.otdel_kr, abitur.family, "
     "abitur.name, abitur.otch, abitur.kod_id, abitur.kod_otdel, abitur.kol_bal From abitur, facultet, spec, otdel  "
     "Where abitur.kod_oplat =1 And abitur.kod_form =2 And abitur.kod_idp=7 and abitur.kod_fac = facultet.kod_fac "
     "And  abitur.kod_spec = spec.kod_spec and abitur.kod_otdel=otdel.kod_otdel ORDER BY abitur.kod_fac, "
     "abitur.kod_spec, abitur.kod_otdel, abitur.kod_id;"},
    {"submissionWithOrderNumber",
     {12, 305, -4, 3, true, DocumentKind::Submission},
     "SELECT facultet.facultet, abitur.kod_spec, spec.name_spec, spec.shifr_spec, otdel.otdel_kr, abitur.family, "
     "abitur.name, abitur.otch, abitur.kod_id, abitur.kod_otdel, abitur.kol_bal From abitur, facultet, spec, otdel  "
     "Where abitur.kod_oplat =12 And abitur.kod_form =305 And abitur.kod_idp=-4 and abitur.kod_fac = "
     "facultet.kod_fac And  abitur.kod_spec = spec.kod_spec and abitur.kod_otdel=otdel.kod_otdel ORDER BY "
     "abitur.kod_fac, abitur.kod_spec, abitur.kod_otdel, abitur.kod_id;"},
    {"withoutOrderNumber",
     {1, 2, 7, 3, false, DocumentKind::Order},
     "SELECT facultet.facultet, abitur.kod_spec, spec.name_spec, spec.shifr_spec, otdel.otdel_kr, abitur.family, "
     "abitur.name, abitur.otch, abitur.kod_id, abitur.kod_otdel, abitur.kol_bal From abitur, facultet, spec, otdel  "
     "Where abitur.kod_oplat =1 And abitur.kod_form =2 And abitur.kod_fac = facultet.kod_fac And  abitur.kod_spec = "
     "spec.kod_spec and abitur.kod_otdel=otdel.kod_otdel ORDER BY abitur.kod_fac, abitur.kod_spec, "
     "abitur.kod_otdel, abitur.kod_id;"},
    {"actByFacultyIgnoresTheOrder",
     {1, 2, 7, 3, true, DocumentKind::Act},
     "SELECT facultet.facultet, abitur.kod_spec, spec.name_spec, spec.shifr_spec, otdel.otdel_kr, abitur.family, "
     "abitur.name, abitur.otch, abitur.kod_id, abitur.kod_otdel, abitur.kol_bal From abitur, facultet, spec, otdel  "
     "Where abitur.kod_oplat =1 And abitur.kod_form =2 and abitur.kod_fac=3 And abitur.kod_fac = facultet.kod_fac "
     "And  abitur.kod_spec = spec.kod_spec and abitur.kod_otdel=otdel.kod_otdel ORDER BY abitur.kod_fac, "
     "abitur.kod_spec, abitur.kod_otdel, abitur.kod_id;"},
    {"actWithoutTheBoxIsTheSame",
     {1, 2, 7, 3, false, DocumentKind::Act},
     "SELECT facultet.facultet, abitur.kod_spec, spec.name_spec, spec.shifr_spec, otdel.otdel_kr, abitur.family, "
     "abitur.name, abitur.otch, abitur.kod_id, abitur.kod_otdel, abitur.kol_bal From abitur, facultet, spec, otdel  "
     "Where abitur.kod_oplat =1 And abitur.kod_form =2 and abitur.kod_fac=3 And abitur.kod_fac = facultet.kod_fac "
     "And  abitur.kod_spec = spec.kod_spec and abitur.kod_otdel=otdel.kod_otdel ORDER BY abitur.kod_fac, "
     "abitur.kod_spec, abitur.kod_otdel, abitur.kod_id;"},
};

class ExportQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(ExportQueryTest, shouldJoinTheFragmentsCharacterForCharacter)
{
    EXPECT_EQ(exportQuery(GetParam().choice).toStdString(), std::string(GetParam().expected));
}

TEST_P(ExportQueryTest, shouldReadThePairInOrderThroughAnIndexWithoutSorting)
{
    // A 30,000-line export spends most of its time in the query when SQLite has to look every row
    // up and sort them afterwards.
    TestSupport::TestDatabase db(25);
    Store::Connection cn;
    db.open(cn);
    Store::Recordset plan;
    // With this prefix SQLite returns the steps of its plan as rows, described in the detail
    // column, instead of running the query.
    plan.open("EXPLAIN QUERY PLAN " + exportQuery(GetParam().choice).toStdString(), cn, Store::Option::OpenDynamic,
              Store::Option::LockOptimistic, Store::Option::CmdText);
    std::string steps;
    for (; !plan.eof(); plan.moveNext())
        steps += plan.field("detail").toText() + "\n";
    // SQLite names a temporary B-tree when it has to sort for ORDER BY. Without one, the rows
    // already leave the index in the wanted order.
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
    // SEARCH means the index narrows the rows down, where SCAN would walk the whole table. Both
    // checks rest on SQLite's own wording, which can differ between its releases.
    EXPECT_NE(steps.find("SEARCH abitur USING INDEX"), std::string::npos) << steps;
}

INSTANTIATE_TEST_SUITE_P(Variants, ExportQueryTest, ::testing::ValuesIn(kQueries),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StoredTextQuery, shouldNameThePairInPlainDigits)
{
    // The two numbers differ, so swapped arguments would show here.
    EXPECT_EQ(prikazQuery(2, 1).toStdString(), "select * from prikaz where prikaz.kod_oplat=2 and prikaz.kod_form=1;");
    EXPECT_EQ(prikazQuery(-3, 120).toStdString(),
              "select * from prikaz where prikaz.kod_oplat=-3 and prikaz.kod_form=120;");
}

TEST(DocumentNames, shouldPutTheNumberAfterThreeZeros)
{
    // The zeros are a fixed prefix and not padding to a width: 7 gives 0007, but 106 gives 000106.
    // A folder that already ends in a slash, such as a bare root, gets no second one.
    EXPECT_EQ(resultPath("/home/pk", 7).toStdString(), "/home/pk/Result0007.doc");
    EXPECT_EQ(resultPath("/home/pk/", 106).toStdString(), "/home/pk/Result000106.doc");
    EXPECT_EQ(resultPath("/", 1).toStdString(), "/Result0001.doc");
    EXPECT_EQ(resultPath("C:/", 12).toStdString(), "C:/Result00012.doc");
}

TEST(DocumentNames, shouldDrawEveryNumberOnceAndThenStop)
{
    NameDraw names(42);
    std::set<int> drawn;
    // exhausted is asked before each draw, and the loop ends only once it turns true.
    while (!names.exhausted())
        drawn.insert(names.draw());
    // A set keeps distinct numbers, so this size together with the smallest and largest below
    // means that the whole range from 1 to kNameCount came up.
    EXPECT_EQ(drawn.size(), std::size_t(kNameCount));
    EXPECT_EQ(*drawn.begin(), 1);
    EXPECT_EQ(*drawn.rbegin(), kNameCount);
}

TEST(DocumentNames, shouldDrawTheFirstNumberEvenly)
{
    // 106 x 200 first draws from successive seeds: every number turns up, none far too often.
    std::vector<int> hits(kNameCount + 1, 0);
    for (std::uint64_t seed = 0; seed < 200 * kNameCount; ++seed)
        ++hits[static_cast<std::size_t>(NameDraw(seed).draw())];
    for (int n = 1; n <= kNameCount; ++n) {
        // The average is 200 hits for each number, and the bounds lie 80 to either side. For an
        // even draw the standard deviation is about 14, so such a gap is far beyond chance. The
        // seeds are fixed, so the outcome does not vary between runs.
        EXPECT_GT(hits[static_cast<std::size_t>(n)], 120) << n;
        EXPECT_LT(hits[static_cast<std::size_t>(n)], 280) << n;
    }
}

} // namespace

// A field's text kept within its column: line breaks count as the CR LF pair they are stored as,
// and what was typed or pasted just before the cursor is what goes.
TEST(StoredLimit, shouldCutTheExcessBeforeTheCursorCountingLineBreaksTwice)
{
    const struct {
        const char *name;
        QString text;
        qsizetype cursor;
        // Counted in stored characters: "ab\ncd" has five in memory but takes six, so it fits a
        // limit of 6 and not one of 5.
        qsizetype limit;
        QString kept;
        // The position in the kept text where the removed characters stood, or -1 when nothing was
        // cut. In "aa0123bb" with limit 5, three characters must go; those before cursor 6 are
        // "123", which leaves position 3.
        qsizetype cutEnd;
    } cases[] = {
        {"fits", "abc", 3, 3, "abc", -1},
        {"one typed in the middle", "aaaXbbb", 4, 6, "aaabbb", 3},
        {"the end of a paste", "aa0123bb", 6, 5, "aa0bb", 3},
        {"a line break counts twice", "ab\ncd", 3, 5, "abcd", 2},
        {"a line break fits as two", "ab\ncd", 3, 6, "ab\ncd", -1},
        {"set from code: the end goes", "abcdef", 0, 4, "abcd", 4},
    };
    for (const auto &c : cases) {
        // A copy, because cutToStoredLimit shortens the text it is given. The kept text is
        // therefore compared only after the call.
        QString text = c.text;
        EXPECT_EQ(Export::cutToStoredLimit(text, c.cursor, c.limit), c.cutEnd) << c.name;
        EXPECT_EQ(text, c.kept) << c.name;
    }
    // Each line break is turned into a pair, the one at the very end included.
    EXPECT_EQ(Export::storedForm("a\nb\n"), "a\r\nb\r\n");
}

TEST(ContentsFileName, shouldNameTheDocumentSafelyOnEveryFileSystem)
{
    // The 42 seconds do not reach the expected names, and the time is written 10.15 because
    // Windows allows no colon in a file name.
    const QDateTime at(QDate(2027, 1, 2), QTime(10, 15, 42));
    const struct {
        const char *name;
        // The heading and its details are joined with commas, and blank details are skipped. If
        // nothing usable remains, the name starts with "Документ". In the overlong case 200
        // letters are cut to 120, and the date still follows in full.
        DocumentTitle title;
        // The first copy has no suffix; the second gets " (2)" before the extension.
        int copy;
        QString expected;
    } cases[] = {
        {"order",
         {"Приказ 125-к", {"Экономический факультет"}},
         1,
         "Приказ 125-к, Экономический факультет, 2027-01-02 10.15.doc"},
        {"second copy",
         {"Приказ 125-к", {"Экономический факультет"}},
         2,
         "Приказ 125-к, Экономический факультет, 2027-01-02 10.15 (2).doc"},
        {"empty details left out", {"Акт", {"", "  "}}, 1, "Акт, 2027-01-02 10.15.doc"},
        {"characters no file name may hold",
         {"Приказ 12/к", {"Ф-т \"права\": <a>|b*?\\c\td"}},
         1,
         "Приказ 12-к, Ф-т -права-- -a--b---c d, 2027-01-02 10.15.doc"},
        {"dots and blanks at the ends", {" . Приказ", {"ЭФ."}}, 1, "Приказ, ЭФ, 2027-01-02 10.15.doc"},
        {"nothing left", {"..", {}}, 1, "Документ, 2027-01-02 10.15.doc"},
        {"too long", {QString(200, u'я'), {}}, 1, QString(120, u'я') + ", 2027-01-02 10.15.doc"},
    };
    // In the case with forbidden characters, each one becomes its own hyphen, so the three in
    // "b*?\c" give "b---c", while the tab becomes a blank.
    for (const auto &c : cases)
        EXPECT_EQ(contentsFileName(c.title, at, c.copy, ".doc").toStdString(), c.expected.toStdString()) << c.name;
}
