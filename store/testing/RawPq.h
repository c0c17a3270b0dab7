#pragma once

// What the server benchmarks put beside the store: a plain libpq connection with the same login,
// sending the same statements on the register in as few round trips as the server allows. Asked
// to, it also sends the store's bookkeeping of a save in the store's own words: the write stores
// a random token of its own (an add's with the new key), the desk's earlier tokens are deleted a
// few dozen at a time, the notice goes only when the token was stored, and the first save of a
// connection deletes the desk's tokens older than a day. Without it, what the token costs shows
// as the difference. Either way it tells the other desks as the store does: at most one notice an
// interval, carrying the counts of the saves made meanwhile (DeskNotices.h).

#include "store/Connection.h"
#include "store/DeskNotices.h"

#include <chrono>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct PgResultFree {
    void operator()(PGresult *r) const { PQclear(r); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultFree>;

// One save: the write (parameters $1..$n) and the other desks' notice. An add names the columns it
// reads back and its key column.
struct RawSave {
    std::string sql;
    std::vector<std::optional<std::string>> params;
    const char *action = "";
    std::string returning, key;
};

class RawPq {
public:
    // Logs in as the login's role with the password given apart (the store's login asks for it);
    // with tokens, each save also sends the store's token statements.
    RawPq(const Store::ServerLogin &login, const std::string &password, bool tokens = false);
    ~RawPq();
    RawPq(const RawPq &) = delete;
    RawPq &operator=(const RawPq &) = delete;

    // Hears the other desks' notices from now on (LISTEN), as the store's desks do.
    void listen();
    // The notices arrived since the last call (read without waiting), their counts added to
    // *told when given; returns how many.
    int takeNotices(Store::DeskNotice *told = nullptr);
    // Sends the counts of the saves not yet told, as the store's connection does when asked and at
    // its close.
    void tellNow();
    // Runs the query and touches every value once, as a record set's read copies them.
    PgResultPtr read(const char *sql);
    // One save as one transaction in one round trip: BEGIN, the statement, COMMIT and, when this
    // desk sent none in the last interval, the other desks' notice (action, with the counts not
    // yet told) sent as one pipeline. Returns the rows the statement touched, and its
    // result (a RETURNING row) in *back when asked. A failure is rolled back and thrown
    // (std::runtime_error).
    int saveInOneTrip(const std::string &sql, const std::vector<std::optional<std::string>> &params, const char *action,
                      PgResultPtr *back = nullptr);
    int saveInOneTrip(const RawSave &save, PgResultPtr *back = nullptr);

private:
    PGconn *m_conn = nullptr;
    std::size_t m_touched = 0;
    bool m_tokens = false, m_staleSwept = false;
    std::vector<std::string> m_own; // this connection's tokens not yet deleted
    Store::DeskNotice m_untold;     // this connection's saves not yet told
    std::optional<std::chrono::steady_clock::time_point> m_lastTold;
};

} // namespace TestSupport
