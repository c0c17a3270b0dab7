#pragma once

// Internal to the store: the SQLite backend (the single-desk register file).

#include "platform/FileLock.h"
#include "store/Backend.h"

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Store {

// Owners of the SQLite handles: a database closes and a statement is finalized exactly once, on
// every path, when its owner goes.
struct SqliteCloser {
    void operator()(sqlite3 *db) const noexcept;
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt *statement) const noexcept;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatementHandle = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

class SqliteStatement final : public BackendStatement {
public:
    // damage: the words a change on this connection is refused with when its register was found
    // damaged at open (empty when it is sound); owned by the backend, which outlives its statements.
    SqliteStatement(sqlite3 *db, const std::string &sql, const std::string *damage = nullptr);

    void bind(const std::vector<Value> &params) override;
    bool step() override;
    int columnCount() const override;
    ColumnDescription describe(int column) const override;
    Value column(int column) const override;
    void appendColumn(int column, RowStore &rows) const override;
    std::int64_t changes() const override { return m_changes; }
    sqlite3_stmt *handle() const { return m_stmt.get(); }

private:
    sqlite3 *m_db;
    const std::string *m_damage;
    SqliteStatementHandle m_stmt;
    std::int64_t m_changes = 0;
};

// Reads the schema, which proves the file is a readable database and not locked by another
// program. Returns SQLite's extended result code (SQLITE_OK when readable).
int probeSchema(sqlite3 *db);

class SqliteBackend final : public Backend {
public:
    // Opens an existing Kerlan database file. A missing, foreign or locked file is refused with a
    // clear message and never touched.
    explicit SqliteBackend(const std::string &path);

    // Creates a new database file with every table; refuses an existing file and leaves none
    // behind when it fails.
    static void createFile(const std::string &path);

    std::unique_ptr<BackendStatement> prepare(const std::string &sql) override;
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    bool inTransaction() const override;
    std::string tableQuery(const std::string &table) override;
    std::vector<std::string> primaryKey(const std::string &table) override;
    std::vector<Value> insertRow(const std::string &table, const std::vector<std::string> &columns,
                                 const std::vector<Value> &values, const std::vector<std::string> &readBack) override;
    std::string sameValueCondition(const std::string &quotedColumn, bool isText) const override;
    std::string rowIdentity() const override;
    std::string currentTimeSql() const override;
    void ensureLogTable() override;
    std::string damage() const override { return m_damage; }
    std::string movedTo() const override { return m_movedTo; }
    ~SqliteBackend() override;
    std::string readMark(const BackendStatement &statement, const std::string &sql) override;

private:
    // Held shared while the register is open, so that a restore cannot replace it under the program.
    std::unique_ptr<Platform::FileLock> m_inUse;
    SqliteHandle m_db;
    std::string m_damage;
    std::string m_movedTo;
};

} // namespace Store
