#pragma once

// Internal to the store: the PostgreSQL backend (one register on a server shared by several
// desks). Nothing outside store/ speaks libpq.

#include "store/Backend.h"
#include "store/Connection.h"
#include "store/DeskNotices.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef struct pgNotify PGnotify;

namespace Store {

struct PgConnCloser {
    void operator()(PGconn *conn) const noexcept;
};
struct PgResultClearer {
    void operator()(PGresult *result) const noexcept;
};
using PgHandle = std::unique_ptr<PGconn, PgConnCloser>;
using PgResultHandle = std::unique_ptr<PGresult, PgResultClearer>;

class PgBackend;
struct ConnectionTarget;

// Whether a connection string's host (or hostaddr) lies across the network: not a Unix socket
// (a folder) and not this machine. Such a server is verified by its certificate unless the
// settings name an sslmode.
bool reachedOverNetwork(const std::string &host, const std::string &hostaddr);
// The session settings every connection pins in its options, whatever the database or the role
// says (see the definition for each one's reason).
std::string serverSessionOptions(int timeoutSeconds);

// A value of a result's row as the store holds it (numbers as numbers, Null as Null).
Value resultValue(const PGresult *result, int row, int column);

class PgStatement final : public BackendStatement {
public:
    PgStatement(PgBackend &backend, const std::string &sql);
    ~PgStatement() override;

    void bind(const std::vector<Value> &params) override;
    bool step() override;
    int columnCount() const override;
    ColumnDescription describe(int column) const override;
    Value column(int column) const override;
    std::int64_t changes() const override { return m_changes; }
    // The text as the server reads it (numbered marks) and the bound values as the server takes
    // them (texts kept in texts; a null pointer for Null).
    const std::string &text() const { return m_sql; }
    std::vector<const char *> parameters(std::vector<std::string> &texts) const;

private:
    const PGresult *described() const;

    PgBackend &m_backend;
    std::string m_sql; // with numbered parameters
    mutable PgResultHandle m_description;
    PgResultHandle m_result;
    std::vector<Value> m_params;
    bool m_ran = false;
    int m_row = -1;
    std::int64_t m_changes = 0;
};

class PgBackend final : public Backend {
public:
    // Connects to the server. Refused logins raise AuthFailed; an unreachable server, a missing
    // database or a database without Kerlan's tables raise ProviderError naming the server.
    // requireTables false is for creating them.
    explicit PgBackend(const ServerLogin &login, bool requireTables = true);
    // Tells the other desks what this desk's saves left untold, when the connection still stands.
    ~PgBackend() override;
    PgBackend(const PgBackend &) = delete;
    PgBackend &operator=(const PgBackend &) = delete;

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
    bool logsByItself() override;
    std::optional<std::int64_t> writeAlone(const std::string &sql, const std::vector<Value> &params,
                                           const std::string &tell) override;
    std::optional<std::vector<Value>> insertAlone(const std::string &table, const std::vector<std::string> &columns,
                                                  const std::vector<Value> &values,
                                                  const std::vector<std::string> &readBack,
                                                  const std::string &tell) override;
    void tellOtherDesks(const std::string &action) override;
    void tellOtherDesksNow() override;
    bool hasUntoldSaves() const override { return m_untold.any(); }
    void onUntoldSaves(std::function<void()> listener) override { m_untoldListener = std::move(listener); }
    void takeChangesElsewhere(int &added, int &changed, int &deleted, bool &lost) override;
    bool waitForChangesElsewhere(int milliseconds) override;
    long long noticeSocket() const override { return socket(); }
    unsigned noticeSocketGeneration() const override { return m_connections; }
    std::string connectionWarning() const override;
    void keysPastHighest(const std::string &table, const std::string &column, std::int64_t atLeast) override;
    // A password as the server keeps it (a SCRAM verifier), so the password itself never travels in
    // a statement.
    std::string passwordVerifier(const std::string &role, const std::string &password);

    // The live connection; when it was lost, connects once more (raising when the server is still
    // out of reach), since the work in progress was already reported as failed.
    PGconn *conn();
    // Raises the error of a failed result (or of the connection when there is none).
    [[noreturn]] void raise(const PGresult *result, const std::string &context);
    // Runs a statement with its parameters (text or null), as the first of a transaction that
    // begin() opened when it is one; the result may be a failure to raise.
    PgResultHandle execute(const std::string &sql, const std::vector<const char *> &values);
    // Runs a statement without parameters, raising on failure.
    PgResultHandle run(const std::string &sql, const std::string &context);
    // The base table, column and declared type of a result column read from a table.
    ColumnDescription origin(unsigned tableOid, int column);
    // The server as the messages name it: host, port and database, never the password.
    const std::string &serverName() const { return m_serverName; }
    bool connected() const;
    bool encrypted() const;
    // The live connection's socket (-1 when there is none), and a number that changes with each
    // connect, so a watcher of the socket knows when to watch a new one.
    long long socket() const;
    unsigned connections() const { return m_connections; }

private:
    void connect();
    PgHandle openConnection(const ConnectionTarget &target, const std::string &user);
    // After a COMMIT whose answer was lost: returns when the server stored the transaction, raises
    // when it did not (ProviderError) or cannot tell (OutcomeUnknown). The transaction is known by
    // its number, or (a write alone) by the token it stored.
    void settleLostCommit();
    void settleLostWrite(const std::string &token);
    // A write alone's exchange: BEGIN, the write (a statement that stores the token when it
    // writes a row, with the marks of its values numbered), COMMIT, the notice and the sweep of old
    // tokens. Returns the write's result; an empty one when its answer was lost and the server,
    // asked, said it was stored.
    PgResultHandle sendAlone(const std::string &write, const std::vector<const char *> &values,
                             const std::string &token, const std::string &tell);
    // The statement that deletes this desk's tokens known stored, as a clause of a WITH (empty
    // when it is not yet time to); its value goes into values, kept in text.
    std::string goneTokens(std::vector<const char *> &values, std::string &text);
    enum class Outcome { Stored, NotStored, Pending, Unknown };
    // Connects anew and asks until the answer is known or the connect timeout has passed.
    void settleLost(const std::function<Outcome()> &ask);
    void beginNow();
    // The results of the pipeline sent on the connection, up to its sync.
    std::vector<PgResultHandle> pipelineResults();
    // COMMIT and, when payload is not empty, the notice after it in one exchange; told says
    // whether the notice went out. Returns the COMMIT's result.
    PgResultHandle commitTelling(const std::string &payload, bool &told);
    // Whether this desk may send a notice now: it sent none in the last interval.
    bool dueToTell() const;
    // After stored saves: the notice that carried the untold counts and these went out (told), or
    // these join the untold counts.
    void saved(const DeskNotice &saves, bool told);
    std::string lostConnectionText() const;
    void checkTables(const std::string &user);
    // Takes in the notices the server has handed over; the session's own writes notify it too,
    // and only other desks' count.
    void readNotices();
    // Subscribes this session to other desks' notices, once a caller takes them (and again at each
    // new connection after that). A session nobody reads notices from must not subscribe: the
    // server would fill its socket and stall writing to it, holding back every desk's notices and
    // any DROP DATABASE on the cluster. False when the connection is lost.
    bool hearOtherDesks();

    ServerLogin m_login;
    bool m_requireTables;
    std::string m_serverName;
    bool m_overNetwork = false;
    PgHandle m_conn;
    unsigned m_connections = 0;
    std::string m_transaction;         // txid_current() of the open write transaction
    bool m_beginPending = false;       // begin() was called and nothing has run since
    std::vector<std::string> m_toTell; // what the open write transaction tells other desks at its commit
    DeskNotice m_untold;               // this desk's stored saves not yet told to the other desks
    std::optional<std::chrono::steady_clock::time_point> m_lastTold; // this desk's last notice
    std::function<void()> m_untoldListener;
    std::map<std::string, std::vector<std::string>> m_primaryKeys;
    std::map<std::pair<unsigned, int>, ColumnDescription> m_origins;
    std::optional<bool> m_logsByItself; // asked once: a register made by an earlier release has no log triggers
    // Whether the register keeps the desks' save tokens (kerlan.last_save) for this login: a register
    // made by an earlier release has none, and its writes take two exchanges. Learnt at connect.
    bool m_savesTokened = false;
    // The tokens of this desk's writes known stored, deleted together by a later write alone
    // (m_sweepingTokens: the one being sent).
    std::vector<std::string> m_ownTokens;
    bool m_sweepingTokens = false;
    bool m_staleTokensSwept = false; // this desk's tokens left from earlier sessions, once per session
    bool m_hearing = false;          // a caller takes other desks' notices: every connection subscribes
    // Other desks' notices read but not yet taken, by what they tell.
    DeskNotice m_pending;
};

// The statements that create Kerlan's schema on a server: the same tables as the database file,
// with the name columns compared as the store compares them (letter case and ё/е ignored).
std::string serverSchemaSql();

} // namespace Store
