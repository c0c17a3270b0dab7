#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Store {
class Connection;
} // namespace Store

namespace Register {

// A column the register's grid can show: the register's column, its caption, and for a code the
// reference table that names it (the grid shows the name, and sorts by it).
struct GridColumn {
    const char *column;
    QString caption;
    const char *nameTable = nullptr;  // null: the value is shown as stored
    const char *nameKey = nullptr;    // the code's column in nameTable
    const char *nameColumn = nullptr; // the name's column in nameTable
};

// Every column of the grid, in the order they are shown: surname, name and patronymic always,
// then the further ones the clerk chose.
const std::vector<GridColumn> &gridColumns();
// The further columns (all but the three names).
const std::vector<GridColumn> &furtherGridColumns();
// The column of that name (letter case ignored), null for none of the grid's.
const GridColumn *gridColumn(const QString &column);

// The further columns chosen, in the grid's order: names that are not further columns are left
// out, each column once.
QStringList chosenFurtherColumns(const QStringList &columns);

// The names of a code column's codes, read from its reference table (empty for a plain column).
QHash<std::int32_t, QString> readCodeNames(const Store::Connection &connection, const GridColumn &column);

// The register's order: by a grid column, ascending or not; an empty column is the key order.
struct RegisterOrder {
    QString column;
    bool descending = false;
    bool operator==(const RegisterOrder &) const = default;
};

// The applicant query put in the given order. The register's queries end in the key order
// ("order by abitur.kod_id;"); that order is replaced by the column's (by name for a code, empty
// values last on every backend), with the key after it so that equal values keep one order. A
// query that does not end so, or a column the grid lacks, is left as it is.
QString orderedQuery(const QString &sql, const RegisterOrder &order);
// Whether orderedQuery puts the query in the column's order (else it leaves the query as it is).
bool ordersByColumn(const QString &sql, const RegisterOrder &order);
// Whether the query's rows come in the key order: a row's place among them follows from its key.
bool inKeyOrder(const QString &sql);

} // namespace Register
