#pragma once

#include "store/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Store {

// The statements that create the tables and indexes of a Kerlan database.
const std::string &schemaSql();

// The table that records every stored add, change and delete of an applicant (who changed what),
// in the file's dialect: kod_log, log_time (UTC, "YYYY-MM-DD HH:MM:SS.mmm"), login, kod_id, action
// ("add", "change", "delete") and changes (one line per column: "column: old → new", "(пусто)" for
// Null; an add and a delete list every column, a change the columns it changed). Indexed by
// applicant, clerk and time, the ways the window of changes filters it, and its deletes by
// applicant (whom an entry is about once he is gone). Not one of the register's
// tables of schemaSql(): nothing copies or imports it.
const std::string &logTableSql();
// How a line of the log's changes is written, by the file's store and the server's trigger alike,
// and read back by the window of changes: "column" ": " old kLogArrow new, a Null side as kLogNull.
inline constexpr const char *kLogArrow = " → ";
inline constexpr const char *kLogNull = "(пусто)";

// The register's limit of 32,767 applicants (what its scroll bar can count), held by the database
// itself for every desk: a counter row kept by triggers, checked inside the adding transaction.
inline constexpr int kMaxApplicants = 32767;
const std::string &applicantLimitSql(); // the file's dialect
extern const char *const kApplicantLimitMessage;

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

// The most characters a text column of a Kerlan table holds, as schemaTables() declares it ("VARCHAR(255)"
// holds 255); 0 for a column without a limit, one that is not a text, or one that is not there.
std::size_t declaredTextLimit(const std::string &table, const std::string &column);

// The value as the store writes it into the column: converted to the column's type by the rules
// every write follows, raising Store::Error 6 (number outside the type), 13 (a text that is not a
// number) or 3163 (a text longer than the column). Null stays Null.
Value convertForColumn(const SchemaColumn &column, const Value &value);

} // namespace Store
