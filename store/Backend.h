#pragma once

// Internal to the store: what a connection needs from its database. The record set's cursor and
// its optimistic writes are written once, above this interface; each database (SQLite, a
// PostgreSQL server) implements it in files of its own. Nothing outside store/ includes this.
//
// The SQL texts the store builds are written with "?" for each parameter and with identifiers in
// double quotes; a backend that numbers its parameters rewrites the marks itself. Every failure is
// raised as Store::Error with a message in the program's language.

#include "store/RowStore.h"
#include "store/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Store {

// A result column and, when it reads a table's column unchanged, where it comes from; table and
// column are empty for a computed column. declaredType is the column's type as the table declares
// it ("INTEGER", "VARCHAR(255)", ...), empty when unknown.
struct ColumnDescription {
    std::string name;
    std::string table;
    std::string column;
    std::string declaredType;
};

// One prepared statement. Valid from construction (which raises on a bad text or a text holding
// more than one statement) to destruction.
class BackendStatement {
public:
    virtual ~BackendStatement() = default;

    // Binds the values to the "?" marks in order.
    virtual void bind(const std::vector<Value> &params) = 0;
    // Runs the statement on the first call and moves to the next row on each further call; false
    // when there is no (further) row.
    virtual bool step() = 0;
    virtual int columnCount() const = 0;
    virtual ColumnDescription describe(int column) const = 0;
    // The current row's value of a column.
    virtual Value column(int column) const = 0;
    // Appends the current row's value of a column to the rows being read; a backend that can
    // hand a text over without building a string of its own does so.
    virtual void appendColumn(int column, RowStore &rows) const { rows.append(this->column(column)); }
    // Rows inserted, changed or deleted by the statement once it has run.
    virtual std::int64_t changes() const = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual std::unique_ptr<BackendStatement> prepare(const std::string &sql) = 0;

    // A write transaction. SQLite takes the file's write lock at begin; a server locks the rows
    // a statement writes. rollback never throws.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // Whether a transaction is open on the connection (one a caller began with
    // Connection::execute("BEGIN") to make several writes one): a Transaction then joins it.
    virtual bool inTransaction() const = 0;

    // The statement that reads a whole table (a record set opened on a table name), in the order
    // the table keeps its rows: a file keeps them in the order they were added, and a server, which
    // keeps none, reads them by key.
    virtual std::string tableQuery(const std::string &table) = 0;

    // The table's key columns in key order; empty when it has none.
    virtual std::vector<std::string> primaryKey(const std::string &table) = 0;

    // Inserts one row (columns with values; none means every column takes its default) and returns
    // the stored row's values of readBack, so that values the database assigned (the key) are
    // seen. Runs inside the caller's transaction.
    virtual std::vector<Value> insertRow(const std::string &table, const std::vector<std::string> &columns,
                                         const std::vector<Value> &values,
                                         const std::vector<std::string> &readBack) = 0;

    // Comparison rules. A condition true when the (quoted) column holds exactly the non-Null value
    // of the next "?" mark; texts are compared byte for byte, not by the folding comparison that
    // names use, so an optimistic write sees any change, letter case too.
    virtual std::string sameValueCondition(const std::string &quotedColumn, bool isText) const = 0;
    // An expression naming one stored row of a table, for tables without a key.
    virtual std::string rowIdentity() const = 0;
    // Why the database refuses changes (a file found damaged at open), in words for the user;
    // empty when it takes them.
    virtual std::string damage() const { return {}; }
    // The server a register file was moved to, with the time (it is then only read, and damage()
    // says why); empty when it was not.
    virtual std::string movedTo() const { return {}; }

    // A mark for the rows a statement of the text sql is reading; asked while the statement is on
    // its first row, so that the database cannot change under it. Two reads of the same text
    // with the same non-empty mark return the same rows: nothing was written or restructured in
    // between, through this connection or any other, and the text reads only (no write, nothing
    // that changes by itself, such as the clock or random numbers). Empty when the backend cannot
    // promise that; such reads are never shared.
    virtual std::string readMark(const BackendStatement &statement, const std::string &sql)
    {
        (void)statement;
        (void)sql;
        return {};
    }

    // Who changed what: the record of each stored add, change or delete of an applicant goes into
    // the log table in the write's own transaction. The login is the workgroup account or the
    // server's login role; the time is the database's (one clock for every desk), UTC.
    const std::string &login() const { return m_login; }
    void setLogin(std::string login) { m_login = std::move(login); }
    virtual std::string currentTimeSql() const = 0;
    // Whether the database writes the log by itself (a server's triggers, for every write whoever
    // makes it); the store then writes no entry of its own.
    virtual bool logsByItself() { return false; }
    // Makes sure the log table is there (a register file made before it had none); runs inside
    // the write's transaction.
    virtual void ensureLogTable() {}
    // A write of one row that is the whole of its transaction (an UPDATE or DELETE by the store's
    // row condition, on a database that logs by itself), run and committed in one exchange with the
    // database; the other desks are told `tell` (empty: nobody) when it changed a row. Returns the
    // rows it changed, which are committed; a write that changed none stored nothing. Nothing is
    // returned when the database has no such path or a transaction is open: the caller then writes
    // in a Transaction. Raises as a statement or a commit does, and OutcomeUnknown when it cannot
    // learn whether the write was stored.
    virtual std::optional<std::int64_t> writeAlone(const std::string &sql, const std::vector<Value> &params,
                                                   const std::string &tell)
    {
        (void)sql;
        (void)params;
        (void)tell;
        return std::nullopt;
    }
    // The same for an add (insertRow's work as the whole of its transaction): returns the stored
    // row's values of readBack, or nothing where the caller must write in a Transaction.
    virtual std::optional<std::vector<Value>>
    insertAlone(const std::string &table, const std::vector<std::string> &columns, const std::vector<Value> &values,
                const std::vector<std::string> &readBack, const std::string &tell)
    {
        (void)table;
        (void)columns;
        (void)values;
        (void)readBack;
        (void)tell;
        return std::nullopt;
    }
    // Several desks: a stored write of an applicant tells the other desks (once its transaction
    // is committed; a write that fails tells nobody); takeChangesElsewhere counts what other desks told since the last
    // call (action "add", "change" or "delete"), without waiting, and sets `lost` when the connection to the server is
    // found lost (its notices, and what they would have told, no longer arrive). The first call subscribes the
    // connection to other desks' notices: one that never takes them is never sent any. A file has no other desks to
    // tell.
    // A desk tells at most once per kTellInterval (DeskNotices.h): the saves made meanwhile are
    // counted on the connection and told with the first save after it, or by tellOtherDesksNow.
    virtual void tellOtherDesks(const std::string &action) { (void)action; }
    // Sends the counts this desk's saves left untold (nothing when there are none, a transaction is
    // open or the connection is lost: they wait for the next save or call). Never raises.
    virtual void tellOtherDesksNow() {}
    virtual bool hasUntoldSaves() const { return false; }
    // Called whenever a stored save is left untold, so that the program can tell it within the
    // interval though the desk saves nothing more.
    virtual void onUntoldSaves(std::function<void()> listener) { (void)listener; }
    virtual void takeChangesElsewhere(int &added, int &changed, int &deleted, bool &lost)
    {
        (void)added;
        (void)changed;
        (void)deleted;
        (void)lost;
    }
    // Waits until another desk's notice arrives or the time has passed; false when none came.
    virtual bool waitForChangesElsewhere(int milliseconds)
    {
        (void)milliseconds;
        return false;
    }
    // The socket other desks' notices arrive on (-1 for none) and a number that changes whenever
    // the connection is made anew (so a watcher knows its socket is gone).
    virtual long long noticeSocket() const { return -1; }
    virtual unsigned noticeSocketGeneration() const { return 0; }
    // What the desk should know about how it reaches the database (a server across the network
    // reached without encryption); empty when nothing.
    virtual std::string connectionWarning() const { return {}; }

    // After rows were copied in with their keys: the next key the database assigns lies past the
    // highest one and past atLeast (keys the copied register once gave out; a file's AUTOINCREMENT
    // keeps this by itself).
    virtual void keysPastHighest(const std::string &table, const std::string &column, std::int64_t atLeast)
    {
        (void)table;
        (void)column;
        (void)atLeast;
    }

private:
    std::string m_login;
};

// A table or column name in double quotes, doubling any quote inside, as both dialects read it.
std::string quoteIdentifier(const std::string &name);
// A text as an SQL literal in single quotes, doubling any quote inside, for the statements that
// take no parameters (such as CREATE ROLE).
std::string quoteLiteral(const std::string &text);

// Rolls back in its destructor unless committed; never throws there. Inside a transaction the
// caller opened, it joins that one: its commit and its rollback are the caller's to make.
class Transaction {
public:
    explicit Transaction(Backend &backend) : m_backend(backend), m_joined(backend.inTransaction())
    {
        if (!m_joined)
            m_backend.begin();
    }
    ~Transaction()
    {
        if (!m_done && !m_joined)
            m_backend.rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit()
    {
        if (!m_joined)
            m_backend.commit();
        m_done = true;
    }

private:
    Backend &m_backend;
    bool m_joined = false;
    bool m_done = false;
};

} // namespace Store
