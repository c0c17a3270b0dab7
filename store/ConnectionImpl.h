#pragma once

// Internal to the store: the SQLite side of a connection. Nothing outside store/ includes this.

#include "store/Value.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Store {

// Finalizes a prepared statement when it goes out of scope.
class Statement {
public:
    Statement(sqlite3 *db, const std::string &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const std::vector<Value> &params);
    bool step(); // true while a row is available
    int columnCount() const;
    Value column(int i) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Rolls back in its destructor unless committed; never throws there.
class Transaction {
public:
    explicit Transaction(sqlite3 *db);
    ~Transaction();
    void commit();

private:
    sqlite3 *m_db;
    bool m_done = false;
};

class ConnectionImpl {
public:
    ~ConnectionImpl();

    sqlite3 *db() const; // raises 3709 when closed
    bool isOpen() const { return m_db != nullptr; }
    void openFile(const std::string &path);
    void close();

    int mode = 0;
    int cursorLocation = 2;

private:
    sqlite3 *m_db = nullptr;
};

// Turns a failed SQLite return code into Store::Error.
[[noreturn]] void raiseSqlite(sqlite3 *db, int rc, const std::string &context);
void check(sqlite3 *db, int rc, const std::string &context);
void execSimple(sqlite3 *db, const std::string &sql);

// Registers the comparison functions the store supplies on every connection (Unicode-aware
// case folding for LIKE and the NOCASE collation).
void registerTextFunctions(sqlite3 *db);

} // namespace Store
