#pragma once

// Internal to the store: reading the PostgreSQL server's failures. The server speaks English; what
// reaches the user is said in the program's language.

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

} // namespace Store
