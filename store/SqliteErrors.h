#pragma once

// Internal to the store: how the SQLite backend turns SQLite's result codes and English messages
// into Store::Error in the program's language.

#include <string>

struct sqlite3;

namespace Store {

// The message for a failed result code: SQLite's words (naming a table, a column or a piece of
// query text) given in the program's language.
std::string readableMessage(const std::string &message, int rc, int extendedRc);
// The database is locked by another connection or program (the caller may try again later).
bool isBusy(int rc);

// Turns a failed SQLite return code into Store::Error. A change refused on a register found damaged
// at open (its connection's damage words, empty when sound) is reported with those words.
[[noreturn]] void raiseSqlite(sqlite3 *db, int rc, const std::string &context,
                              const std::string &damage = std::string());
// Raises for any code but SQLITE_OK, SQLITE_DONE and SQLITE_ROW.
void checkSqlite(sqlite3 *db, int rc, const std::string &context);
// Runs statements that take no parameters, raising on failure.
void execScript(sqlite3 *db, const std::string &sql);

} // namespace Store
