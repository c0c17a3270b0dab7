#pragma once

// Internal to the store: what a record set knows of each result column, and the conversion of a
// written value to the column's type.

#include "store/Backend.h"
#include "store/RowStore.h"
#include "store/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Store {

struct ColumnInfo {
    enum class Kind { Any, Int16, Int32, Int64, Real, Text };

    std::string name;
    std::string table;  // base table, empty for a computed column
    std::string origin; // column name in the base table
    Kind kind = Kind::Any;
    std::size_t maxLength = 0; // in characters; 0 for no limit

    // The column as the backend describes it, typed from its declared type by the usual affinity
    // rules: a type naming INT is an integer (SMALLINT/TINYINT 16-bit, BIGINT 64-bit, else 32-bit),
    // CHAR/TEXT/CLOB a text with the length in brackets as its limit, REAL/FLOA/DOUB a number.
    static ColumnInfo fromDescription(const ColumnDescription &description);
};

// The rows of one query as read, shared by a record set and its clones. The rows themselves may
// also be shared with another record set that read the same text while nothing changed in the
// database (ConnectionImpl::lastRead); whoever writes first takes a copy of its own
// (writableRows), so each record set still sees only its own writes, as if it had read alone.
struct RecordsetData {
    std::vector<ColumnInfo> columns;
    std::shared_ptr<RowStore> rows;

    RowStore &writableRows()
    {
        if (rows.use_count() > 1)
            rows = std::make_shared<RowStore>(*rows);
        return *rows;
    }
};

// The value as the column stores it. Raises 6, 13 or 94 as the Value conversions do, and 3163 for
// a text longer than the column allows (counted in characters, not bytes).
Value convertForColumn(const ColumnInfo &column, const Value &value);

} // namespace Store
