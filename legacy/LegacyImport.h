#pragma once

#include "legacy/JetFile.h"
#include "store/Connection.h"
#include "store/Value.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Legacy {

// One table of the earlier register as read from its file: the columns as the file declares them
// and every row, one value per column.
struct LegacyTable {
    std::string name;
    std::vector<JetColumn> columns;
    std::vector<std::vector<Store::Value>> rows;
};

// Reads every user table of the file; progress hears the table's name and the rows read so far.
std::vector<LegacyTable> readLegacyTables(const JetFile &file,
                                          const std::function<void(const std::string &, std::size_t)> &progress = {});

// The register holds at most this many applicants.
inline constexpr std::size_t kMaxApplicants = 32767;

// How one table of the register is filled.
struct TableImport {
    std::string table;  // the register's table
    std::string source; // the old file's table, as it spells it
    std::size_t read = 0;
    std::vector<std::vector<Store::Value>> rows; // to write: one value per column of the register's table
    std::vector<std::string> refused;            // one line per row left out: where, and why
};

// What moving an old register into a new one will do. Rows that cannot be kept as they are do not
// stop the rest: each is left out and named, with its table, key and column, in refused; the
// caller shows the report, so nothing is dropped without a word.
struct ImportPlan {
    std::vector<TableImport> tables;        // in the order the register's schema creates them
    std::vector<std::string> danglingCodes; // rows kept although a code names no record
    std::vector<std::string> extraTables;   // tables of the old file the register has no place for
    std::vector<std::string> extraColumns;  // "table.column" likewise
    std::size_t refusedCount() const;
    std::size_t importedCount() const;
};

// Maps the old tables onto the register's by table and column name (letter case ignored) and
// converts every value by the store's rules, keeping every key. Raises Store::Error, and plans
// nothing, when the old file cannot be a register: a table or a column of the register missing
// (all of them named) or more applicants than the register holds.
ImportPlan planImport(const std::vector<LegacyTable> &legacy);

// Writes the plan into an empty register in one transaction: on any failure nothing is written.
// progress hears the table's name and the rows written so far.
void writeImport(Store::Connection &connection, const ImportPlan &plan,
                 const std::function<void(const std::string &, std::size_t)> &progress = {});

// The report of an import (or of a check that writes nothing): per table the rows read, imported
// and refused, then every refused row with why, the rows kept with codes that name no record, and
// what of the old file was ignored.
std::string importReport(const ImportPlan &plan, const std::string &source, const std::string &target, bool dryRun);

} // namespace Legacy
