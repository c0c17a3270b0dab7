#include "search/Queries.h"

namespace Search {

QString quoteLiteral(const QString &text)
{
    QString literal = QStringLiteral("'");
    literal.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\''))
            literal += QStringLiteral("''");
        else if (c.isNull())
            // The statement text ends at a NUL, and the rest of the query with it: a pasted NUL is
            // joined to the pieces around it as a value of its own.
            literal += QStringLiteral("' || char(0) || '");
        else
            literal += c;
    }
    return literal + QLatin1Char('\'');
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
