#pragma once

// What the server benchmarks put beside the store: a plain libpq connection with the same login,
// sending the same statements on the register in as few round trips as the server allows (the
// store's own bookkeeping of a save, such as the token that settles a broken connection, is not
// sent: it is part of what the store costs).

#include "store/Connection.h"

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

class RawPq {
public:
    // Logs in as the login's role with the password given apart (the store's login asks for it).
    RawPq(const Store::ServerLogin &login, const std::string &password);
    ~RawPq();
    RawPq(const RawPq &) = delete;
    RawPq &operator=(const RawPq &) = delete;

    // Runs the query and touches every value once, as a record set's read copies them.
    PgResultPtr read(const char *sql);
    // One save as one transaction in one round trip: BEGIN, the statement, COMMIT and the other
    // desks' notice (action) sent as one pipeline. Returns the rows the statement touched, and its
    // result (a RETURNING row) in *back when asked. A failure is rolled back and thrown
    // (std::runtime_error).
    int saveInOneTrip(const std::string &sql, const std::vector<std::optional<std::string>> &params, const char *action,
                      PgResultPtr *back = nullptr);

private:
    PGconn *m_conn = nullptr;
    std::size_t m_touched = 0;
};

} // namespace TestSupport
