#pragma once

#include "store/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace Store {

// The statements that create the tables and indexes of a Kerlan database.
const std::string &schemaSql();

// A column of a Kerlan table as schemaSql() declares it.
struct SchemaColumn {
    std::string name;
    std::string type; // the declared type, e.g. "SMALLINT", "VARCHAR(255)"
    bool notNull = false;
    bool primaryKey = false;
    std::optional<Value> defaultValue;
};

struct SchemaTable {
    std::string name;
    std::vector<SchemaColumn> columns;
};

// The tables of schemaSql(), in the order it creates them, read from the schema itself.
const std::vector<SchemaTable> &schemaTables();

// The value as the store writes it into the column: converted to the column's type by the rules
// every write follows, raising Store::Error 6 (number outside the type), 13 (a text that is not a
// number) or 3163 (a text longer than the column). Null stays Null.
Value convertForColumn(const SchemaColumn &column, const Value &value);

} // namespace Store
