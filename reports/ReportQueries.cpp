/*
 * Builds the SQL text of the reports; nothing is run here. scopeSource gives the FROM source, and
 * the other functions place it in their query and reach its columns through the alias "a", so any
 * other source must carry that alias too. Reference tables are left joined, so an applicant whose
 * code has no match stays in the result with Null names.
 */
#include "reports/ReportQueries.h"

namespace Reports {

QString scopeSource(Scope scope, const QString &sqlAbitur)
{
    if (scope == Scope::Register)
        return QStringLiteral("abitur a");
    // Blanks and semicolons may alternate at the end, so each pass trims again: "select 1 ; ;"
    // becomes "select 1 ;", then "select 1", and the result is "(select 1) a".
    QString inner = sqlAbitur.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.chopped(1).trimmed();
    return QStringLiteral("(") + inner + QStringLiteral(") a");
}

// count(*) includes applicants without a score, while sum, min and max pass over Nulls: scores 10,
// Null and 20 give kol 3, sum_bal 30, min_bal 10 and max_bal 20.
QString statisticsQuery(const QString &source)
{
    // Grouped by the five codes first, the names joined to the groups afterwards: the grouping
    // compares small integers only.
    return QStringLiteral(
               "select g.kod_fac, f.facultet, g.kod_spec, s.shifr_spec, s.name_spec, g.kod_otdel, o.otdel_kr,"
               " g.kod_form, fo.form_obuch, g.kod_oplat, op.form_oplat, g.kol, g.sum_bal, g.min_bal, g.max_bal"
               " from (select a.kod_fac, a.kod_spec, a.kod_otdel, a.kod_form, a.kod_oplat, count(*) as kol,"
               " sum(a.kol_bal) as sum_bal, min(a.kol_bal) as min_bal, max(a.kol_bal) as max_bal from ") +
           source +
           QStringLiteral(
               " group by a.kod_fac, a.kod_spec, a.kod_otdel, a.kod_form, a.kod_oplat) g"
               " left join facultet f on f.kod_fac = g.kod_fac left join spec s on s.kod_spec = g.kod_spec"
               " left join otdel o on o.kod_otdel = g.kod_otdel left join formobuch fo on fo.kod_form = g.kod_form"
               " left join oplata op on op.kod_oplat = g.kod_oplat"
               " order by g.kod_fac, g.kod_spec, g.kod_otdel, g.kod_form, g.kod_oplat;");
}

QString rankedQuery(const QString &source, const RankedChoice &choice)
{
    // Only numbers are added to the text, so nothing needs quoting. Specialty 7 with form 1 and no
    // payment gives " where a.kod_spec = 7 and a.kod_form = 1". The tests ask whether a code is
    // present, so a code of 0 still filters.
    QString where = QStringLiteral(" where a.kod_spec = ") + QString::number(choice.kodSpec);
    if (choice.kodForm)
        where += QStringLiteral(" and a.kod_form = ") + QString::number(*choice.kodForm);
    if (choice.kodOplat)
        where += QStringLiteral(" and a.kod_oplat = ") + QString::number(*choice.kodOplat);
    // The faculty is found through the specialty, not through the applicant's own kod_fac as in
    // the other two queries.
    return QStringLiteral("select a.kod_id, a.family, a.name, a.otch, a.kol_bal, f.facultet, s.shifr_spec, s.name_spec"
                          " from ") +
           source +
           QStringLiteral(
               " left join spec s on s.kod_spec = a.kod_spec left join facultet f on f.kod_fac = s.kod_fac") +
           where +
           // The names keep their columns' comparison through the subquery.
           QStringLiteral(" order by a.kol_bal desc, a.family, a.name, a.otch, a.kod_id;");
}

QString registerCsvQuery(const QString &source)
{
    // The column order is fixed by the header in registerCsvRows; change both together.
    return QStringLiteral(
               "select a.kod_id, a.family, a.name, a.otch, a.kol_bal, a.kod_fac, f.facultet, a.kod_spec, s.shifr_spec,"
               " s.name_spec, a.kod_otdel, o.otdel_kr, a.kod_form, fo.form_obuch, a.kod_oplat, op.form_oplat,"
               " a.kod_idp, p.prikaz_n from ") +
           source +
           QStringLiteral(
               " left join facultet f on f.kod_fac = a.kod_fac left join spec s on s.kod_spec = a.kod_spec"
               " left join otdel o on o.kod_otdel = a.kod_otdel left join formobuch fo on fo.kod_form = a.kod_form"
               " left join oplata op on op.kod_oplat = a.kod_oplat left join tb_prikaz p on p.kod_idp = a.kod_idp"
               " order by a.kod_id;");
}

} // namespace Reports
