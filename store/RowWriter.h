#pragma once

// Internal to the store: the optimistic writes of a record set's row to its base table, built
// once over any backend. Each write is one transaction. A change finds the row as it was read by
// the table's key when the result holds all of it (otherwise by every column of the table) plus
// the original values of the changed columns, so another desk's change to other columns is kept;
// a delete compares every column read. When that row is no longer there, someone else changed or
// deleted it meanwhile: nothing is written and RowChanged is raised. Every stored write of an
// applicant is recorded in the log table in the same transaction (see Schema.h, logTableSql), by the
// store, or by the database itself where it keeps the log (a server); a change that changes no
// value is not. Where the database logs by itself, an add, a change or a delete is the
// transaction's only statement and is committed with it (Backend::writeAlone, insertAlone).

#include "store/Backend.h"
#include "store/ColumnInfo.h"

#include <set>
#include <string>
#include <vector>

namespace Store {

class RowWriter {
public:
    RowWriter(Backend &backend, const RecordsetData &data) : m_backend(backend), m_data(data) {}

    // The one base table of the record set's columns; raises NotUpdatable when there is none or
    // there are several.
    std::string singleTable() const;
    // The table of the changed columns (singleTable() when none changed); raises NotUpdatable
    // when they belong to several tables.
    std::string tableOf(const std::set<std::size_t> &changed) const;

    // Stores a new row from the changed columns' values and returns it as stored, one value per
    // record-set column (Null for columns of other tables).
    std::vector<Value> insert(const std::string &table, const std::set<std::size_t> &changed,
                              const std::vector<Value> &values);
    void update(const std::string &table, const std::vector<Value> &row, const std::set<std::size_t> &changed,
                const std::vector<Value> &values);
    void remove(const std::string &table, const std::vector<Value> &row);

private:
    struct RowCondition {
        std::string sql;
        std::vector<Value> params;
    };
    // What the log records of an add or change of an applicant (a line per column; a change only
    // the columns whose value it changes, so a change of nothing is empty), setting key to the
    // applicant's key.
    std::string logText(const std::string &action, const std::vector<Value> &before, const std::vector<Value> &after,
                        const std::set<std::size_t> &columns, Value &key) const;
    // Records the add or change of an applicant in the log table, inside the write's transaction
    // (before is empty for an add); a change lists only the columns it changed.
    void log(const std::string &action, const std::vector<Value> &before, const std::vector<Value> &after,
             const std::set<std::size_t> &columns);
    // Writes one entry of the log table.
    void record(const std::string &action, const Value &key, const std::string &changes);
    RowCondition rowCondition(const std::vector<Value> &row, const std::string &table,
                              const std::set<std::size_t> &changed) const;

    Backend &m_backend;
    const RecordsetData &m_data;
};

} // namespace Store
