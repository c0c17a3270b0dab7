// The statistics model against the database's own counts, over the whole register and over
// selections, with the groups a register really holds (missing codes, codes without a name).

#include "ReportsFixture.h"
#include "reports/ReportQueries.h"
#include "reports/StatisticsForm.h"
#include "reports/StatisticsModel.h"

#include <gtest/gtest.h>

#include <map>

using namespace ReportsTest;
using Reports::Scope;
using Reports::StatisticsModel;
using Level = StatisticsModel::Level;

namespace {

// Builds a further condition for a where clause, so it starts with " and ". A missing code needs
// "is null", since "= null" matches no row in SQL: kod_fac with 2 gives " and kod_fac = 2",
// without a code " and kod_fac is null".
std::string is(const char *column, const std::optional<std::int64_t> &code)
{
    return std::string(" and ") + column + (code ? " = " + std::to_string(*code) : std::string(" is null"));
}

struct ScopeCase {
    const char *name;
    Scope scope;
    const char *sqlAbitur;
    const char *where; // the same applicants, as a condition on abitur
};

// "1 = 1" gives the whole register a condition too, so that parts starting with " and " can follow
// it. Each sqlAbitur and its where must change together, or the model and the database count
// different applicants.
const ScopeCase kScopes[] = {
    {"wholeRegister", Scope::Register, "select * from abitur order by abitur.kod_id;", "1 = 1"},
    {"selectionOfOneFaculty", Scope::Selection, "select * from abitur where kod_fac=2 order by abitur.kod_id;",
     "kod_fac = 2"},
    {"selectionBySurname", Scope::Selection,
     "select * from abitur where abitur.family like 'Фамилия1%' order by abitur.kod_id;", "family like 'Фамилия1%'"},
    {"selectionOfPaymentAndForm", Scope::Selection,
     "select * from abitur where kod_form=2 and kod_oplat=1 order by abitur.kod_id ;  ", "kod_form=2 and kod_oplat=1"},
    {"selectionMatchingNobody", Scope::Selection, "select * from abitur where kod_fac=9 order by abitur.kod_id;",
     "kod_fac = 9"},
};

struct StatisticsScopes : ::testing::TestWithParam<ScopeCase>, ReportsFixture {
    StatisticsScopes() : ReportsFixture(25)
    {
        // Groups every campaign has: no faculty, a specialty code that names nothing, no form.
        add({"Безфакультетная", "Имя", "Отчество", 140, std::nullopt, 11});
        // From here on the surnames begin with Фамилия1, so the surname selection takes in this
        // unnamed specialty and the groups added below.
        add({"Фамилия1000", "Имя", "Отчество", 90, 1, 99});
        add({"Фамилия1001", "Имя", "Отчество", 0, 2, 21, 1, std::nullopt, std::nullopt});
        // Several applicants of one department, form of study and form of payment with different
        // scores (the lowest neither first nor last), so that a group's lowest and highest differ.
        for (const int bal : {150, 95, 230, 118})
            add({"Фамилия1002", "Имя", "Отчество", bal, 1, 11, 1, 1, 1});
        // A score of 0 has to count as a real lowest score: these three run from 0 to 310 and sum
        // to 515.
        for (const int bal : {310, 0, 205})
            add({"Фамилия1003", "Имя", "Отчество", bal, 2, 22, 2, 2, 2});
        // Same specialty as the three above but another department, so the specialty's row has to
        // add up two departments.
        add({"Фамилия1004", "Имя", "Отчество", 177, 2, 22, 1, 2, 2});
    }
    std::string base() const { return std::string("select %s from abitur where ") + GetParam().where; }
    // Puts the wanted aggregate in place of "%s" and appends the group's conditions. SQL's sum
    // over no rows is null, and value_or(0) turns an absent result into the 0 the model's sum is
    // compared with.
    long long dbValue(const char *what, const std::string &more = {}) const
    {
        std::string sql = base();
        sql.replace(sql.find("%s"), 2, what);
        return scalar(sql + more).value_or(0);
    }
    // How many groups of the given codes the applicants form.
    long long groupCount(const char *codes) const
    {
        // Distinct rows keep a missing code as a group of its own, whereas count(distinct ...)
        // would skip nulls.
        return scalar(std::string("select count(*) from (select distinct ") + codes + " from abitur where " +
                      GetParam().where + ") g")
            .value_or(0);
    }
};

// Every row of every level (each faculty, specialty and department, and the total) holds what the
// database counts for its group: the applicants in each form-of-study and form-of-payment column,
// the total, and the sum (so the average), lowest and highest score; and no group is missing.
TEST_P(StatisticsScopes, shouldAgreeWithTheDatabasesOwnCountsAtEveryLevel)
{
    StatisticsModel model;
    model.refresh(state.cnBase, Reports::scopeSource(GetParam().scope, GetParam().sqlAbitur));

    // Even a selection of nobody must yield the total row; the assertion also ends the test before
    // back() is called on an empty list.
    ASSERT_FALSE(model.rows().empty());
    EXPECT_EQ(model.rows().back().level, Level::Total);
    std::map<Level, long long> rowsOf;
    for (const StatisticsModel::Row &row : model.rows()) {
        SCOPED_TRACE(row.label.toStdString());
        ++rowsOf[row.level];
        // The conditions grow with the level: none for the total, then the faculty, the specialty
        // and the department. A department row of codes 2, 22 and 1 is counted with " and kod_fac
        // = 2 and kod_spec = 22 and kod_otdel = 1".
        std::string group;
        if (row.level != Level::Total)
            group += is("kod_fac", row.kodFac);
        if (row.level == Level::Spec || row.level == Level::Otdel)
            group += is("kod_spec", row.kodSpec);
        if (row.level == Level::Otdel)
            group += is("kod_otdel", row.kodOtdel);
        EXPECT_EQ(row.total, dbValue("count(*)", group));
        // byForm and byOplat run parallel to forms() and payments(), so one index picks both a
        // count and its code.
        for (std::size_t i = 0; i < model.forms().size(); ++i)
            EXPECT_EQ(row.byForm[i], dbValue("count(*)", group + is("kod_form", model.forms()[i].kod)))
                << model.forms()[i].name.toStdString();
        for (std::size_t i = 0; i < model.payments().size(); ++i)
            EXPECT_EQ(row.byOplat[i], dbValue("count(*)", group + is("kod_oplat", model.payments()[i].kod)))
                << model.payments()[i].name.toStdString();
        EXPECT_EQ(row.scoreSum, dbValue("sum(kol_bal)", group));
        // An empty group has no lowest or highest score, so these are compared only when somebody
        // was counted.
        if (row.total > 0) {
            EXPECT_EQ(row.minScore, dbValue("min(kol_bal)", group));
            EXPECT_EQ(row.maxScore, dbValue("max(kol_bal)", group));
        }
    }
    EXPECT_EQ(model.applicantCount(), dbValue("count(*)"));
    EXPECT_EQ(rowsOf[Level::Facultet], groupCount("kod_fac"));
    // The faculty is part of a specialty's key: in the whole register code 11 occurs both under
    // faculty 1 and without a faculty, which makes two specialty rows.
    EXPECT_EQ(rowsOf[Level::Spec], groupCount("kod_fac, kod_spec"));
    EXPECT_EQ(rowsOf[Level::Otdel], groupCount("kod_fac, kod_spec, kod_otdel"));
}

INSTANTIATE_TEST_SUITE_P(Scopes, StatisticsScopes, ::testing::ValuesIn(kScopes),
                         [](const auto &info) { return std::string(info.param.name); });

struct StatisticsModelTest : ::testing::Test, ReportsFixture {
    StatisticsModel model;
    // A test adds its applicants first and then calls this, since the model is filled from the
    // database here.
    void refresh() { model.refresh(state.cnBase, Reports::scopeSource(Scope::Register, state.session.sqlAbitur)); }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.index(r, c).data().toString();
        return texts;
    }
};

TEST_F(StatisticsModelTest, shouldShowOnlyTheTotalOfAnEmptyRegister)
{
    refresh();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(column(0), QStringList{"Итого"});
    EXPECT_EQ(model.headerData(model.totalColumn(), Qt::Horizontal).toString(), "Всего");
    EXPECT_EQ(model.index(0, model.totalColumn()).data().toString(), "0");
    // With nobody to average, the cell stays blank instead of showing a zero.
    EXPECT_EQ(model.index(0, model.totalColumn() + 1).data().toString(), "");
    EXPECT_TRUE(model.bars(Level::Spec).empty());
}

TEST_F(StatisticsModelTest, shouldLayOutARegisterOfOneAsItsGroupsAndTheTotal)
{
    add({"Алиева", "Айгуль", "Маратовна", 187, 2, 21, 2, 2, 1});
    refresh();
    // Only the form of study and the payment that occur get a column, which leaves one of each
    // between the name and the total.
    const QStringList header{"Факультет, специальность, отделение",
                             "заочная",
                             "бюджет",
                             "Всего",
                             "Средний балл",
                             "Наименьший балл",
                             "Наибольший балл"};
    const QList<QStringList> expected{header,
                                      {"Экономический", "1", "1", "1", "187,0", "187", "187"},
                                      {"080105 Финансы и кредит", "1", "1", "1", "187,0", "187", "187"},
                                      {"кырг отделение", "1", "1", "1", "187,0", "187", "187"},
                                      {"Итого", "1", "1", "1", "187,0", "187", "187"}};
    EXPECT_EQ(model.textRows(), expected);
    // The view indents the levels; the saved texts do not.
    EXPECT_EQ(column(0),
              (QStringList{"Экономический", "    080105 Финансы и кредит", "        кырг отделение", "Итого"}));
}

TEST_F(StatisticsModelTest, shouldNameGroupsWhoseCodeIsMissingOrNamesNothing)
{
    // A null code is worded as not given, while a code without a name, here 99 and 7, is shown by
    // its number.
    add({"А", "Имя", "Отчество", 100, std::nullopt, 99, std::nullopt, std::nullopt, 7});
    refresh();
    EXPECT_EQ(column(0), (QStringList{"Факультет не указан", "    Специальность с кодом 99",
                                      "        Отделение не указано", "Итого"}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Форма обучения не указана");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Форма оплаты с кодом 7");
}

TEST_F(StatisticsModelTest, shouldAverageWithOneDecimalAndGiveTheChartTheTableTotals)
{
    add({"А", "Имя", "Отчество", 100, 1, 11});
    add({"Б", "Имя", "Отчество", 101, 1, 11, 2});
    add({"В", "Имя", "Отчество", 150, 1, 12});
    add({"Г", "Имя", "Отчество", 150, 2, 21});
    refresh();
    EXPECT_EQ(model.rows()[1].label, "050301 Русский язык и литература");
    // Row 1 is specialty 11 with scores 100 and 101, so 201 / 2 = 100,5. Row 0 is its faculty,
    // which also has the 150 of specialty 12: 351 / 3 = 117,0.
    EXPECT_EQ(model.index(1, model.totalColumn() + 1).data().toString(), "100,5");
    EXPECT_EQ(model.index(0, model.totalColumn() + 1).data().toString(), "117,0");

    for (Level level : {Level::Spec, Level::Facultet}) {
        std::vector<std::pair<QString, int>> fromTable;
        for (const StatisticsModel::Row &row : model.rows())
            if (row.level == level)
                fromTable.emplace_back(row.label, row.total);
        std::vector<std::pair<QString, int>> fromChart;
        for (const StatisticsModel::Bar &bar : model.bars(level))
            fromChart.emplace_back(bar.label, bar.count);
        // Compared as sequences, so the bars must follow the table's order as well as its names
        // and totals.
        EXPECT_EQ(fromChart, fromTable);
    }
}

TEST_F(StatisticsModelTest, shouldKeepTheTableAndReportAFailingQuery)
{
    add({"А"});
    state.session.sqlAbitur = "select * from abitur order by abitur.kod_id;";
    Reports::StatisticsForm form(state, box, viewer, [] { return 1u; }, {});
    form.refresh();
    // A successful count has to come first, so that the 1 seen after the failure shows the old
    // table was kept.
    ASSERT_EQ(form.statistics().applicantCount(), 1);

    state.session.sqlAbitur = "select * from nowhere order by kod_id;";
    // setScope() recounts by itself, so the failing query runs here without a call to refresh().
    // The chosen scope changes although the count fails.
    form.setScope(Scope::Selection);
    EXPECT_EQ(form.scope(), Scope::Selection);
    EXPECT_EQ(form.statistics().applicantCount(), 1);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::Critical);
    EXPECT_TRUE(box.shown()[0].text.contains("nowhere")) << box.shown()[0].text.toStdString();
}

} // namespace

TEST(CountStepTest, marksTheAxisInAtMostFiveRoundSteps)
{
    // The expected steps are 1, 2 or 5 times a power of ten, with pairs on both sides of a change:
    // 25 takes five steps of 5, but 26 would need six, so its step is 10. With nothing to count
    // the step is still 1.
    const std::pair<int, int> cases[] = {{0, 1},  {1, 1},   {5, 1},   {6, 2},    {10, 2},    {11, 5},
                                         {25, 5}, {26, 10}, {38, 10}, {250, 50}, {251, 100}, {32767, 10000}};
    for (const auto &[most, step] : cases)
        EXPECT_EQ(Reports::countStep(most), step) << most;
}

TEST(ChartLabelsTest, shouldShortenLongNamesAndKeepTheCategoriesApart)
{
    // The length includes the "…", so 10 characters cut to 9 keep 8. A blank before the mark is
    // dropped, and the " (2)" that tells equal results apart may go beyond the length.
    const struct {
        const char *name;
        QStringList labels;
        int length;
        QStringList expected;
    } cases[] = {
        {"fits", {"Юриспруденция", "1234567890"}, 28, {"Юриспруденция", "1234567890"}},
        {"at the limit", {"123456789"}, 9, {"123456789"}},
        {"cut", {"1234567890"}, 9, {"12345678…"}},
        {"cut at a blank", {"1234567 90"}, 9, {"1234567…"}},
        {"two cut alike",
         {"123456789a", "123456789b", "123456789c"},
         9,
         {"12345678…", "12345678… (2)", "12345678… (3)"}},
        // A surrogate pair is never split.
        {"surrogate pair",
         {QStringLiteral("1234567") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("xx")},
         9,
         {"1234567…"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Reports::chartLabels(c.labels, c.length), c.expected) << c.name;
}
