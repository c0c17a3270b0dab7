/*
 * Builds the surname searches as SQL with a "?" mark and turns their texts into values for
 * binding.
 */
#include "search/Queries.h"

namespace Search {

std::vector<Store::Value> BoundQuery::values() const
{
    std::vector<Store::Value> out;
    out.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString &text : texts)
        out.emplace_back(text.toStdString());
    return out;
}

BoundQuery prefixSearchQuery(const QString &family)
{
    // The "%" joins the bound text, not the SQL: typing Ива searches for Ива%.
    return {QStringLiteral("select * from abitur where abitur.family like ? order by abitur.kod_id;"),
            {family + QLatin1Char('%')}};
}

BoundQuery exactSurnameQuery(const QString &family)
{
    return {QStringLiteral("select * from abitur where abitur.family = ? order by abitur.kod_id;"), {family}};
}

} // namespace Search
