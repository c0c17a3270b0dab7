#pragma once

#include <QString>

namespace Search {

// A typed text as an SQL string literal: in single quotes, every single quote doubled. Nothing
// else is escaped, so no typed character can change the structure of the query around it. A NUL,
// which no literal can hold, becomes char(0) joined to the literal's pieces.
QString quoteLiteral(const QString &text);

// All applicants whose surname begins with the typed text, in key order. A typed "%" keeps its
// wildcard meaning; every other character (the store's LIKE takes "_" literally) stands for
// itself. Letter case and е/ё are ignored by the store.
QString prefixSearchQuery(const QString &family);

// All applicants whose surname is the typed text (case and е/ё ignored by the store), in key order.
QString exactSurnameQuery(const QString &family);

} // namespace Search
