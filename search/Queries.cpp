#include "search/Queries.h"

namespace Search {

QString quoteLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString prefixSearchQuery(const QString &family)
{
    return QStringLiteral("select * from abitur where abitur.family like ") + quoteLiteral(family + QLatin1Char('%')) +
           QStringLiteral(" order by abitur.kod_id;");
}

QString exactSurnameQuery(const QString &family)
{
    return QStringLiteral("select * from abitur where abitur.family = ") + quoteLiteral(family) +
           QStringLiteral(" order by abitur.kod_id;");
}

} // namespace Search
