/*
 * Checks the query texts themselves, without a database: the two search queries keep a fixed SQL
 * text and carry the surname as a bound value, and SelectionForm turns chosen codes and ticked
 * boxes into the register's query. The form is driven in the order a user would work: codes are
 * chosen, boxes clicked, and then accept() returns the query together with viborFlag. Expected
 * queries are compared character for character, so even a doubled blank matters.
 */
#include "app/ProgramState.h"
#include "search/Queries.h"
#include "search/SelectionForm.h"
#include "search/tests/WorkedExamples.h"

#include <gtest/gtest.h>

using namespace Search;

namespace {

// Texts that would change a query's structure if they were written into it.
const char *const kTypedTexts[] = {"Иванов",  "О'Нил", "''",    "д'", "x' or '1'='1", "\\' or kod_id = 3 --",
                                   "a\\b_c%", "  ",    "\"Ан\""};

TEST(QueriesTest, searchQueriesCarryTheSurnameAsABoundValueInKeyOrder)
{
    for (const char *typed : kTypedTexts) {
        const QString text = QString::fromUtf8(typed);
        const BoundQuery prefix = prefixSearchQuery(text);
        EXPECT_EQ(prefix.sql, "select * from abitur where abitur.family like ? order by abitur.kod_id;") << typed;
        // The wildcard is added to the value, not to the SQL, and nothing typed is escaped:
        // "a\b_c%" is bound as "a\b_c%%".
        EXPECT_EQ(prefix.texts, QStringList{text + "%"}) << typed;
        const BoundQuery exact = exactSurnameQuery(text);
        EXPECT_EQ(exact.sql, "select * from abitur where abitur.family = ? order by abitur.kod_id;") << typed;
        EXPECT_EQ(exact.texts, QStringList{text}) << typed;
        ASSERT_EQ(exact.values().size(), 1u);
        EXPECT_EQ(exact.values()[0], Store::Value(text.toStdString())) << typed;
    }
}

} // namespace

TEST(SelectionFormTest, workedExamplesGiveTheirQueriesCharacterForCharacter)
{
    for (const SearchTests::SelectionCase &c : SearchTests::kWorkedExamples) {
        SelectionForm form;
        form.chooseFaculty(2);
        form.choose(Criterion::Spec, 5);
        form.choose(Criterion::Form, 1);
        form.choose(Criterion::Plata, 2);
        form.choose(Criterion::Prikaz, 3);
        // Indexed by the criterion's number below, so the order has to stay Spec, Form, Plata,
        // Prikaz.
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
    QObject::connect(&form, &SelectionForm::listEnabledChanged,
                     [&](Criterion c, bool on) { enabled.emplace_back(c, on); });
    form.chooseFaculty(7);
    form.choose(Criterion::Plata, 2);
    form.clickBox(Criterion::Plata, false);
    EXPECT_FALSE(form.listEnabled(Criterion::Plata));
    form.clickBox(Criterion::Plata, true);
    EXPECT_TRUE(form.listEnabled(Criterion::Plata));
    // Choosing an entry sends no signal; the two clicks send one each, in this order.
    EXPECT_EQ(enabled, (std::vector<std::pair<Criterion, bool>>{{Criterion::Plata, false}, {Criterion::Plata, true}}));
    form.setFacultyTicked(true);
    // Ticking the box again enabled the list but did not bring back kod_oplat=2. The other three
    // criteria add nothing either, because no entry of theirs was chosen.
    EXPECT_EQ(form.accept().sqlAbitur, "select * from abitur where kod_fac=7 order by abitur.kod_id;");
    form.choose(Criterion::Plata, 1);
    EXPECT_EQ(form.accept().sqlAbitur, "select * from abitur where kod_fac=7 and kod_oplat=1 order by abitur.kod_id;");
}

TEST(SelectionFormTest, withoutFacultyTheFormChosenLastCountsAndTheSpecialtyNever)
{
    SelectionForm form;
    form.choose(Criterion::Spec, 5);
    form.choose(Criterion::Form, 1);
    form.choose(Criterion::Form, 2);
    form.clickBox(Criterion::Form, false);
    form.clickBox(Criterion::Plata, false);
    form.clickBox(Criterion::Prikaz, false);
    // Without the faculty the form code opens the condition, so it has no "and" before it and
    // stays although its box was cleared; specialty 5 is left out.
    EXPECT_EQ(form.accept().sqlAbitur, "select * from abitur where  kod_form=2 order by abitur.kod_id;");
    EXPECT_EQ(form.viborKodForm(), 2);
}
