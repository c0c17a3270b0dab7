#pragma once

#include "store/Connection.h"
#include "store/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Store {

// A page of the register's log (the table abitur_log, see Schema.h), read with the filter's values
// bound, never spliced into the SQL: a clerk's login is a text like any other.
struct ChangeLogFilter {
    std::optional<std::int32_t> key;  // one applicant
    std::optional<std::string> login; // one clerk
    // Entries with fromTime <= log_time < toTime (UTC texts as the log keeps them); empty: open.
    std::string fromTime, toTime;
    std::optional<std::int64_t> newerThan; // only entries written after this one
};

struct ChangeLogEntry {
    std::int64_t id = 0; // kod_log: the order entries were written in
    std::string time;    // UTC, "YYYY-MM-DD HH:MM:SS.mmm"
    std::string login;
    Value key;
    std::string action;  // "add", "change", "delete"
    std::string changes; // one line per column: "column: old → new"
};

// At most limit entries of the filter, newest first, older than the entry `before` when given (the
// next page). A register with no log yet (a file from before it) has no entries.
std::vector<ChangeLogEntry> readChangeLogPage(Connection &connection, const ChangeLogFilter &filter,
                                              std::optional<std::int64_t> before, int limit);
// The logins the log names, in order.
std::vector<std::string> changeLogLogins(Connection &connection);

} // namespace Store
