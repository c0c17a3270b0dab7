#pragma once

// Internal to the store: reading the PostgreSQL server's failures. They are told apart by their
// SQLSTATE, never by their words, which follow the server's lc_messages; what reaches the user is
// said in the program's language.

#include "store/Error.h"

#include <string>

typedef struct pg_result PGresult;

namespace Store {

// The first line of a libpq message (the rest is a hint for a terminal); empty for none.
std::string firstLine(const char *message);
// A diagnostic field of a failed result (PG_DIAG_...); empty when the result or the field is missing.
std::string resultField(const PGresult *result, int code);
bool contains(const std::string &text, const char *part);
// What a failed statement means, by its SQLSTATE, with the table, column or constraint it names.
std::string readableServerMessage(const PGresult *result, const std::string &serverMessage);

// A failed connection, in the user's words. The server's refusal is recognised by the SQLSTATE its
// message carries (libpq's verbose form, "SEVERITY:  CCCCC: text"): 28P01/28000 a refused login,
// 3D000 no such database. Without one libpq failed on its own: while it was setting up TLS
// (duringTls) the failure is named as TLS's, a password the server asked for and did not get is a
// refused login, and anything else means the server was not reached.
struct ConnectFailure {
    std::string message; // PQerrorMessage of the failed connection
    bool duringTls = false;
    bool neededPassword = false;
    bool timedOut = false;
    int timeoutSeconds = 0;
};
Error connectError(const ConnectFailure &failure, const std::string &server, const std::string &user);
// The SQLSTATE of the last server refusal in a connection failure's message; empty for none.
std::string connectionSqlState(const std::string &message);

} // namespace Store
