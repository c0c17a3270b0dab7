/*
 * Reads the table abitur_log through the connection's backend, either one page of filtered entries
 * or the distinct logins. Both readers probe for the table first and return an empty list when the
 * probe fails. Pages are walked by key: the caller passes the id of the last entry it got as
 * `before` to reach the older ones.
 */
#include "store/ChangeLog.h"

#include "store/ConnectionImpl.h"
#include "store/Error.h"

namespace Store {

namespace {
bool hasLog(Backend &backend)
{
    try {
        // The condition is false for every row, so the probe reads no entries, however long the
        // log is.
        const auto probe = backend.prepare("SELECT 1 FROM abitur_log WHERE 1 = 0");
        probe->step();
        return true;
    } catch (const Error &) {
        return false; // a register file made before the log, until its first write
    }
}
} // namespace

std::vector<ChangeLogEntry> readChangeLogPage(Connection &connection, const ChangeLogFilter &filter,
                                              std::optional<std::int64_t> before, int limit)
{
    Backend &backend = connection.impl()->backend();
    std::vector<ChangeLogEntry> out;
    // Stops a limit of 0 or less here, since SQLite takes a negative LIMIT as no limit at all.
    if (limit <= 0 || !hasLog(backend))
        return out;
    std::string where;
    std::vector<Value> params;
    // Adds the text and its value together, so the n-th ? meets the n-th parameter. A key and
    // `before` give " WHERE kod_id = ? AND kod_log < ?" and two values.
    const auto condition = [&](const char *sql, Value value) {
        where += (where.empty() ? " WHERE " : " AND ") + std::string(sql);
        params.push_back(std::move(value));
    };
    if (filter.key)
        condition("kod_id = ?", Value(*filter.key));
    if (filter.login)
        condition("login = ?", Value(*filter.login));
    if (!filter.fromTime.empty())
        condition("log_time >= ?", Value(filter.fromTime));
    if (!filter.toTime.empty())
        condition("log_time < ?", Value(filter.toTime));
    if (before)
        condition("kod_log < ?", Value(*before));
    if (filter.newerThan)
        condition("kod_log > ?", Value(*filter.newerThan));
    // The columns stand in the field order of ChangeLogEntry, which the loop below fills by
    // position.
    const auto st = backend.prepare("SELECT kod_log, log_time, login, kod_id, action, changes FROM abitur_log" + where +
                                    " ORDER BY kod_log DESC LIMIT " + std::to_string(limit));
    st->bind(params);
    while (st->step())
        out.push_back({st->column(0).toInt64(), st->column(1).toText(), st->column(2).toText(), st->column(3),
                       st->column(4).toText(), st->column(5).toText()});
    return out;
}

std::vector<std::string> changeLogLogins(Connection &connection)
{
    Backend &backend = connection.impl()->backend();
    std::vector<std::string> out;
    if (!hasLog(backend))
        return out;
    // From each login to the next by the index on logins: a few seeks for a few clerks, where a
    // DISTINCT would read every entry of the log.
    const auto st = backend.prepare("WITH RECURSIVE clerk(login) AS (SELECT min(login) FROM abitur_log UNION ALL "
                                    "SELECT (SELECT min(login) FROM abitur_log WHERE login > clerk.login) FROM clerk "
                                    "WHERE clerk.login IS NOT NULL) "
                                    "SELECT login FROM clerk WHERE login IS NOT NULL");
    // With logins a and b the recursion yields a, b and then NULL, which ends it and is filtered
    // out. An empty log yields NULL at once and so no logins.
    while (st->step())
        out.push_back(st->column(0).toText());
    return out;
}

} // namespace Store
