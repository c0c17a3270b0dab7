#pragma once

// The queries of the committee's reports. Each report is one query over a source of applicants:
// the whole register, or the rows of the register's current query (a search or a selection) as a
// subquery, so a report counts exactly the applicants the register shows.

#include <QString>

#include <optional>

namespace Reports {

enum class Scope { Register, Selection };

// The FROM source of a report over the applicants of `scope`, aliased `a`. sqlAbitur is the
// register's current query (the program builds it, quoting every typed text); its closing ";" is
// dropped so it can stand as a subquery.
QString scopeSource(Scope scope, const QString &sqlAbitur);

// Counts, score sums and extremes per faculty, specialty, department, form of study and form of
// payment, with the names of all five; one row per group, Null codes and codes without a reference
// row counted in groups of their own (left joins), ordered by the five codes.
QString statisticsQuery(const QString &source);

// The applicants of one specialty (and, where given, one form of study and one form of payment),
// highest score first; equal scores in order of surname, name and patronymic as the store compares
// them (letter case and ё/е ignored), then by key, so the order is the same on every run.
struct RankedChoice {
    RankedChoice(int spec = 0, std::optional<int> form = {}, std::optional<int> oplat = {})
        : kodSpec(spec), kodForm(form), kodOplat(oplat)
    {
    }
    int kodSpec = 0;
    std::optional<int> kodForm;
    std::optional<int> kodOplat;
    friend bool operator==(const RankedChoice &, const RankedChoice &) = default;
};
QString rankedQuery(const QString &source, const RankedChoice &choice);

// Every applicant of the source with every column and the names of its codes, in key order.
QString registerCsvQuery(const QString &source);

} // namespace Reports
