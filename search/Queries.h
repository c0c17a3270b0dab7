#pragma once

#include "store/Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Search {

// A query and the typed texts it is run with: each text is bound to the next "?" mark as a
// value, never written into the query, so nothing typed can change what the query does.
struct BoundQuery {
    QString sql;
    QStringList texts;

    std::vector<Store::Value> values() const;
};

// All applicants whose surname begins with the typed text, in key order. A typed "%" keeps its
// wildcard meaning; every other character (the store's LIKE takes "_" literally) stands for
// itself. Letter case and е/ё are ignored by the store.
BoundQuery prefixSearchQuery(const QString &family);

// All applicants whose surname is the typed text (case and е/ё ignored by the store), in key order.
BoundQuery exactSurnameQuery(const QString &family);

} // namespace Search
