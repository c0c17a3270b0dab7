/*
 * Pins the text of the queries that the search and the selection form produce; no database is
 * opened, so only the strings are compared. The first half covers how a typed surname becomes a
 * quoted value inside the prefix and exact queries. The second half drives SelectionForm through
 * choices and box clicks, then reads the query and the flag from accept. The order of those calls
 * matters, because clearing a box after a choice can change the result.
 */
#include "app/ProgramState.h"
#include "search/Queries.h"
#include "search/SelectionForm.h"
#include "search/tests/WorkedExamples.h"

#include <gtest/gtest.h>

using namespace Search;

namespace {

struct QuoteCase {
    const char *name;
    const char *typed;
    const char *literal;
};

// Each typed quote is doubled and one more is put at either end, so two quotes become 2 * 2 + 2 =
// 6. Backslash, underscore and percent pass through unchanged.
const QuoteCase kQuoteCases[] = {
    {"plain", "Иванов", "'Иванов'"},
    {"singleQuote", "О'Нил", "'О''Нил'"},
    {"onlyQuotes", "''", "''''''"},
    {"quoteAtEnd", "д'", "'д'''"},
    {"injectionAttempt", "x' or '1'='1", "'x'' or ''1''=''1'"},
    {"backslashUnderscorePercentKept", "a\\b_c%", "'a\\b_c%'"},
    {"blanks", "  ", "'  '"},
    {"doubleQuote", "\"Ан\"", "'\"Ан\"'"},
};

TEST(QueriesTest, typedTextBecomesOneLiteralWithQuotesDoubled)
{
    for (const QuoteCase &c : kQuoteCases)
        EXPECT_EQ(quoteLiteral(QString::fromUtf8(c.typed)), QString::fromUtf8(c.literal)) << c.name;
}

// The prefix query adds its own percent inside the literal, after the typed text. A typed percent
// is not escaped, so "%" becomes '%%' and matches every surname.
TEST(QueriesTest, searchQueriesCarryTheSurnameAsAValueInKeyOrder)
{
    EXPECT_EQ(prefixSearchQuery("Ив'а"), "select * from abitur where abitur.family like 'Ив''а%' order by abitur.kod_id;");
    EXPECT_EQ(prefixSearchQuery("%"), "select * from abitur where abitur.family like '%%' order by abitur.kod_id;");
    EXPECT_EQ(exactSurnameQuery("Д'Артаньян"),
              "select * from abitur where abitur.family = 'Д''Артаньян' order by abitur.kod_id;");
}

} // namespace

TEST(SelectionFormTest, workedExamplesGiveTheirQueriesCharacterForCharacter)
{
    for (const SearchTests::SelectionCase &c : SearchTests::kWorkedExamples) {
        // A form keeps its choices, so each example needs a new one.
        SelectionForm form;
        form.chooseFaculty(2);
        form.choose(Criterion::Spec, 5);
        form.choose(Criterion::Form, 1);
        form.choose(Criterion::Plata, 2);
        form.choose(Criterion::Prikaz, 3);
        // Indexed by the numeric value of Criterion, so this order must follow the enumeration.
        const bool ticked[] = {c.chkB, c.chkC, c.chkD, c.chkP};
        for (Criterion k : kCriteria)
            if (!ticked[static_cast<int>(k)])
                form.clickBox(k, false);
        form.setFacultyTicked(c.chkFac);
        const SelectionResult r = form.accept();
        EXPECT_EQ(r.sqlAbitur, QString::fromLatin1(c.query)) << c.name;
        EXPECT_TRUE(r.viborFlag) << c.name;
    }
}

// Faculty 2 and form 1 are both chosen, yet the default query comes back and the flag is false.
TEST(SelectionFormTest, wholeBaseWinsOverEveryOtherChoice)
{
    SelectionForm form;
    form.chooseFaculty(2);
    form.choose(Criterion::Form, 1);
    form.setFacultyTicked(true);
    form.setWholeBase(true);
    const SelectionResult r = form.accept();
    EXPECT_EQ(r.sqlAbitur, App::kDefaultSqlAbitur);
    EXPECT_FALSE(r.viborFlag);
}

TEST(SelectionFormTest, boxClearedAndTickedAgainLeavesItsColumnOutUntilAnEntryIsChosen)
{
    SelectionForm form;
    std::vector<std::pair<Criterion, bool>> enabled;
    // Connected before the first choice, so the list compared below also proves that choosing an
    // entry sends no signal; only the two clicks do.
    QObject::connect(&form, &SelectionForm::listEnabledChanged,
                     [&](Criterion c, bool on) { enabled.emplace_back(c, on); });
    form.chooseFaculty(7);
    form.choose(Criterion::Plata, 2);
    form.clickBox(Criterion::Plata, false);
    EXPECT_FALSE(form.listEnabled(Criterion::Plata));
    form.clickBox(Criterion::Plata, true);
    EXPECT_TRUE(form.listEnabled(Criterion::Plata));
    EXPECT_EQ(enabled, (std::vector<std::pair<Criterion, bool>>{{Criterion::Plata, false}, {Criterion::Plata, true}}));
    form.setFacultyTicked(true);
    // Ticking the box again enables the list but does not bring back entry 2, so kod_oplat is
    // missing here until entry 1 is chosen.
    EXPECT_EQ(form.accept().sqlAbitur, "select * from abitur where kod_fac=7 order by abitur.kod_id;");
    form.choose(Criterion::Plata, 1);
    EXPECT_EQ(form.accept().sqlAbitur, "select * from abitur where kod_fac=7 and kod_oplat=1 order by abitur.kod_id;");
}

// The form's box is cleared after entry 2 was chosen, and its column still appears. Specialty 5 is
// left out although its box was never cleared. The two blanks after "where" are part of the
// expected text.
TEST(SelectionFormTest, withoutFacultyTheFormChosenLastCountsAndTheSpecialtyNever)
{
    SelectionForm form;
    form.choose(Criterion::Spec, 5);
    form.choose(Criterion::Form, 1);
    form.choose(Criterion::Form, 2);
    form.clickBox(Criterion::Form, false);
    form.clickBox(Criterion::Plata, false);
    form.clickBox(Criterion::Prikaz, false);
    EXPECT_EQ(form.accept().sqlAbitur, "select * from abitur where  kod_form=2 order by abitur.kod_id;");
    EXPECT_EQ(form.viborKodForm(), 2);
}
