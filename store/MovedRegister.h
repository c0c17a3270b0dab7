#pragma once

// A register file moved to a server: the file keeps a mark naming the server, so that a program
// that opens it afterwards (a desk not yet set up for the server, a copy) only reads it and says
// where the register lives now, and no applicant is added to a register nobody reads any more.

#include <string>

struct sqlite3;

namespace Store {

// Writes the mark while no program has the register open (its in-use lock taken exclusive);
// raises, naming why, when a program has it open, when it is marked already or cannot be written.
// server: the connection text the desks are to use (it holds no password).
void markMovedToServer(const std::string &databasePath, const std::string &server);
// Takes the mark away again, after a move that failed on the server. Never throws.
void unmarkMovedToServer(const std::string &databasePath) noexcept;

// Internal to the store: the server and time of the mark of an open register file; empty when it
// was not moved.
std::string movedToServer(sqlite3 *db);

} // namespace Store
