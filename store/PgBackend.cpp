#include "store/PgBackend.h"

#include "platform/SocketWait.h"
#include "store/Error.h"
#include "store/PgMessages.h"
#include "store/Schema.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <libpq-fe.h>
#include <sodium.h>
#include <thread>
#include <utility>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";
// A notice to the other desks, after the write's COMMIT, in a transaction of its own: a notice does
// not outlive a server's crash in any case, so its commit need not wait for the disk (the write's
// did).
const char *const kNotifyAfterCommit =
    "SELECT pg_notify('kerlan_register', $1), set_config('synchronous_commit', 'off', true)";
} // namespace

void PgConnCloser::operator()(PGconn *conn) const noexcept
{
    // libpq wants this even for a connection that failed, so the handle also covers the error
    // exits of connect().
    PQfinish(conn);
}

void PgResultClearer::operator()(PGresult *result) const noexcept
{
    PQclear(result);
}

// ---- the connection ----

PgBackend::PgBackend(const ServerLogin &login, bool requireTables) : m_login(login), m_requireTables(requireTables)
{
    connect();
}

PgBackend::~PgBackend()
{
    try {
        tellOtherDesksNow();
    } catch (...) { // the connection closes all the same
    }
}

// What the connection string says, checked: a bad text gets libpq's reason, and one carrying a
// password is refused, since it would sit in the settings in the clear.
struct ConnectionTarget {
    std::string host, hostaddr, port, dbname, user, sslmode, sslrootcert;
};

namespace {

ConnectionTarget readTarget(const std::string &connectionString)
{
    char *parseError = nullptr;
    PQconninfoOption *options = PQconninfoParse(connectionString.c_str(), &parseError);
    if (!options) {
        const std::string reason = firstLine(parseError);
        PQfreemem(parseError);
        throw Error(ErrorNumber::InvalidArgument,
                    inRunLanguage("Неверная строка подключения к серверу базы данных: " + reason + ".",
                                  "The connection string of the database server is wrong: " + reason + "."),
                    kSource);
    }
    ConnectionTarget target;
    bool hasPassword = false;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        const std::string key = o->keyword, value = o->val ? o->val : "";
        if (key == "host")
            target.host = value;
        else if (key == "hostaddr")
            target.hostaddr = value;
        else if (key == "port")
            target.port = value;
        else if (key == "dbname")
            target.dbname = value;
        else if (key == "user")
            target.user = value;
        else if (key == "sslmode")
            target.sslmode = value;
        else if (key == "sslrootcert")
            target.sslrootcert = value;
        else if (key == "password" && !value.empty())
            hasPassword = true;
    }
    PQconninfoFree(options);
    if (hasPassword)
        throw Error(ErrorNumber::InvalidArgument,
                    inRunLanguage("Строка подключения к серверу базы данных не должна содержать пароль: пароль "
                                  "берётся из файла паролей PostgreSQL или из настроек пользователя.",
                                  "The connection string of the database server must not hold a password: the "
                                  "password comes from PostgreSQL's password file or from the user's settings."),
                    kSource);
    return target;
}

bool readyWithin(PGconn *conn, PostgresPollingStatusType want, int milliseconds)
{
    return want == PGRES_POLLING_READING ? Platform::waitReadable(PQsocket(conn), milliseconds)
                                         : Platform::waitWritable(PQsocket(conn), milliseconds);
}

} // namespace

bool reachedOverNetwork(const std::string &host, const std::string &hostaddr)
{
    // Several hosts ("a,b") count as the network when any of them is.
    const auto networked = [](const std::string &list, bool address) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = list.find(',', from);
            const std::string one = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            const bool socket = !address && (one.empty() || one[0] == '/' || one[0] == '@' ||
                                             (one.size() > 2 && one[1] == ':' && (one[2] == '/' || one[2] == '\\')));
            const bool loopback = one == "localhost" || one.rfind("127.", 0) == 0 || one == "::1" || one == "[::1]" ||
                                  one == "localhost.";
            if (!socket && !loopback)
                return true;
            if (comma == std::string::npos)
                return false;
            from = comma + 1;
        }
    };
    if (!hostaddr.empty())
        return networked(hostaddr, true);
    return networked(host, false);
}

std::string serverSessionOptions(int timeoutSeconds)
{
    // The settings the schema and the store's statements rely on, whatever the database or the
    // role was set to: backslashes in a text are plain characters, names resolve in Kerlan's
    // schema, and a desk neither waits long for a row another desk holds nor hangs on a statement
    // the server cannot finish. Optimistic writes find their row as it stands now (read committed).
    const std::string timeout = std::to_string(timeoutSeconds);
    // (A backslash keeps the blank inside a value.)
    return "-c search_path=kerlan -c standard_conforming_strings=on "
           "-c default_transaction_isolation=read\\ committed -c lock_timeout=" +
           timeout + "s -c statement_timeout=" + std::to_string(timeoutSeconds * 12) + "s";
}

PgHandle PgBackend::openConnection(const ConnectionTarget &target, const std::string &user)
{
    std::string password = m_login.password ? m_login.password() : std::string();
    const int timeoutSeconds = m_login.connectTimeoutSeconds < 2 ? 2 : m_login.connectTimeoutSeconds;
    const std::string sessionOptions = serverSessionOptions(timeoutSeconds);
    const std::string userTimeout = std::to_string(timeoutSeconds * 1000);
    // A server across the network is verified unless the settings say otherwise: its name must
    // match its certificate, signed by the user's root certificate (~/.postgresql/root.crt) or
    // else the system's.
    const bool verify = target.sslmode.empty() && reachedOverNetwork(target.host, target.hostaddr);
    const char *systemRoots = Platform::systemRootCertificates();
    const bool systemRootCert = verify && target.sslrootcert.empty() && !std::getenv("PGSSLROOTCERT") && *systemRoots &&
                                !Platform::userRootCertificateExists();
    // Later keywords override what the expanded connection string says; the login's user comes
    // first, so the connection string's own user wins.
    // The values must outlive the connect: each is a string of this function or a literal.
    std::vector<const char *> keys, values;
    auto add = [&](const char *k, const char *v) {
        keys.push_back(k);
        values.push_back(v);
    };
    if (!m_login.user.empty())
        add("user", m_login.user.c_str());
    add("dbname", m_login.connectionString.c_str());
    if (!password.empty())
        add("password", password.c_str());
    const char *environmentMode = std::getenv("PGSSLMODE");
    if (verify && !environmentMode)
        add("sslmode", "verify-full");
    const std::string mode = !target.sslmode.empty()      ? target.sslmode
                             : verify && !environmentMode ? std::string("verify-full")
                             : environmentMode            ? std::string(environmentMode)
                                                          : std::string();
    const bool tlsRequired = mode == "require" || mode == "verify-ca" || mode == "verify-full";
    if (systemRootCert)
        add("sslrootcert", systemRoots);
    add("tcp_user_timeout", userTimeout.c_str());
    // A server gone while the desk is idle is found by the network's own probes, not by queries.
    add("keepalives", "1");
    add("keepalives_idle", "10");
    add("keepalives_interval", "3");
    add("keepalives_count", "3");
    add("options", sessionOptions.c_str());
    add("client_encoding", "UTF8");
    add("application_name", "Kerlan");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PgHandle conn(PQconnectStartParams(keys.data(), values.data(), 1));
    sodium_memzero(password.data(), password.size());
    password.clear();
    if (!conn)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Недостаточно памяти для подключения к серверу базы данных.",
                                  "Not enough memory to connect to the database server."),
                    kSource);
    // The refusal's SQLSTATE then stands in its message.
    PQsetErrorVerbosity(conn.get(), PQERRORS_VERBOSE);
    ConnectFailure failure;
    failure.timeoutSeconds = timeoutSeconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    PostgresPollingStatusType polled =
        PQstatus(conn.get()) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (polled != PGRES_POLLING_OK && polled != PGRES_POLLING_FAILED) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !readyWithin(conn.get(), polled, static_cast<int>(left))) {
            failure.timedOut = true;
            break;
        }
        // Only where TLS is required can a failure while setting it up be TLS's: otherwise libpq
        // would have gone on without it, and the server was simply not there.
        failure.duringTls = tlsRequired && PQstatus(conn.get()) == CONNECTION_SSL_STARTUP;
        polled = PQconnectPoll(conn.get());
    }
    if (polled != PGRES_POLLING_OK) {
        failure.message = PQerrorMessage(conn.get());
        failure.neededPassword = PQconnectionNeedsPassword(conn.get());
        throw connectError(failure, m_serverName, user);
    }
    PQsetErrorVerbosity(conn.get(), PQERRORS_DEFAULT);
    return conn;
}

void PgBackend::connect()
{
    const ConnectionTarget target = readTarget(m_login.connectionString);
    const std::string user = target.user.empty() ? m_login.user : target.user;
    const std::string &host = target.host.empty() ? target.hostaddr : target.host;
    m_serverName = (host.empty() ? std::string("localhost") : host) + (target.port.empty() ? "" : ":" + target.port) +
                   (target.dbname.empty() ? "" : inRunLanguage(", база ", ", database ") + target.dbname);
    m_overNetwork = reachedOverNetwork(target.host, target.hostaddr);
    PgHandle conn = openConnection(target, user);
    // The server's notices (a cascading drop, say) are not for the clerk; errors come as results.
    PQsetNoticeProcessor(
        conn.get(), [](void *, const char *) {}, nullptr);
    setLogin(PQuser(conn.get()));
    m_conn = std::move(conn);
    ++m_connections;
    m_primaryKeys.clear();
    m_origins.clear();
    m_savesTokened = false;
    if (m_requireTables)
        checkTables(user);
    if (m_hearing)
        run("LISTEN kerlan_register",
            inRunLanguage("Ошибка подписки на изменения реестра", "Subscribing to the register's changes failed"));
}

bool PgBackend::hearOtherDesks()
{
    if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK)
        return false;
    if (m_hearing)
        return true;
    const PgResultHandle r(PQexec(m_conn.get(), "LISTEN kerlan_register"));
    m_hearing = PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    return PQstatus(m_conn.get()) == CONNECTION_OK;
}

bool PgBackend::encrypted() const
{
    return m_conn && PQsslInUse(m_conn.get());
}

std::string PgBackend::connectionWarning() const
{
    if (!m_overNetwork || !connected() || encrypted())
        return {};
    return inRunLanguage("Соединение с сервером " + m_serverName + " не зашифровано.",
                         "The connection to the server " + m_serverName + " is not encrypted.");
}

bool PgBackend::connected() const
{
    return m_conn && PQstatus(m_conn.get()) == CONNECTION_OK;
}

long long PgBackend::socket() const
{
    return connected() ? PQsocket(m_conn.get()) : -1;
}

void PgBackend::readNotices()
{
    PQconsumeInput(m_conn.get());
    const int session = PQbackendPID(m_conn.get());
    while (PGnotify *notice = PQnotifies(m_conn.get())) {
        if (notice->be_pid != session)
            m_pending.read(notice->extra ? notice->extra : "");
        PQfreemem(notice);
    }
}

void PgBackend::tellOtherDesks(const std::string &action)
{
    // Told after the write's own transaction, with its COMMIT (one round trip): a commit that
    // notifies holds the server's one notify lock while it is made durable, and every desk's
    // save would queue behind it. A write that fails tells nobody.
    if (!m_transaction.empty()) {
        m_toTell.push_back(action);
        return;
    }
    DeskNotice save;
    if (!save.count(action))
        return;
    saved(save, false);
    if (dueToTell())
        tellOtherDesksNow();
}

bool PgBackend::dueToTell() const
{
    return !m_lastTold || std::chrono::steady_clock::now() - *m_lastTold >= kTellInterval;
}

void PgBackend::saved(const DeskNotice &saves, bool told)
{
    if (told) {
        m_untold = {};
        m_lastTold = std::chrono::steady_clock::now();
        return;
    }
    if (!saves.any())
        return;
    m_untold += saves;
    if (m_untoldListener)
        m_untoldListener();
}

void PgBackend::tellOtherDesksNow()
{
    // Not inside a transaction (the notice would wait for its end, and go with it when it fails),
    // and never by connecting anew: a desk asking from a timer must not wait for a server out of
    // reach. A notice that does not go out leaves the counts for the next one.
    if (!m_untold.any() || inTransaction() || !connected())
        return;
    const std::string payload = m_untold.payload();
    const char *params[] = {payload.c_str()};
    const PgResultHandle r(PQexecParams(m_conn.get(), kNotifyAfterCommit, 1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) == PGRES_TUPLES_OK)
        saved({}, true);
}

bool PgBackend::waitForChangesElsewhere(int milliseconds)
{
    if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK || inTransaction() || !hearOtherDesks())
        return false;
    readNotices();
    if (m_pending.any() || m_pending.other > 0)
        return true;
    if (!Platform::waitReadable(PQsocket(m_conn.get()), milliseconds))
        return false;
    readNotices();
    return m_pending.any() || m_pending.other > 0;
}

void PgBackend::takeChangesElsewhere(int &added, int &changed, int &deleted, bool &lost)
{
    if (inTransaction())
        return;
    // A lost connection hears no notices: the desk is told so (the next operation connects again;
    // what was told meanwhile is not heard).
    const auto connectionLost = [this] { return !m_conn || PQstatus(m_conn.get()) != CONNECTION_OK; };
    if (connectionLost() || !hearOtherDesks()) {
        lost = true;
        return;
    }
    // Only what has arrived is read: after the first call nothing is sent to the server. A server that closed the
    // connection, or a network the keepalive probes found dead, shows as a lost connection here.
    readNotices();
    if (connectionLost()) {
        lost = true;
        return;
    }
    added += m_pending.added;
    changed += m_pending.changed;
    deleted += m_pending.deleted;
    m_pending = {};
}

void PgBackend::checkTables(const std::string &user)
{
    // Every Kerlan table must be there and readable and writable by this login; a clear message
    // now is better than a failure at the first window.
    // The register's tables and the log (which desks only read, or in a register made by an earlier
    // release only add to); the counter is the limit
    // trigger's own.
    std::string names;
    for (const auto &table : schemaTables())
        names += (names.empty() ? "'" : ", '") + table.name + "'";
    const PgResultHandle r = run(
        "SELECT n.oid IS NOT NULL, has_schema_privilege(current_user, n.oid, 'USAGE'), "
        "(SELECT count(*) FROM pg_class c WHERE c.relnamespace = n.oid AND c.relkind = 'r' AND c.relname = 'abitur'), "
        "(SELECT count(*) FROM pg_class c WHERE c.relnamespace = n.oid AND c.relkind = 'r' AND ((c.relname IN (" +
            names +
            ") AND NOT has_table_privilege(current_user, c.oid, 'SELECT, INSERT, UPDATE, DELETE')) OR "
            "(c.relname = 'abitur_log' AND NOT has_table_privilege(current_user, c.oid, 'SELECT') AND "
            "NOT has_table_privilege(current_user, c.oid, 'INSERT')))), "
            "(SELECT has_table_privilege(current_user, c.oid, 'SELECT') AND has_table_privilege(current_user, c.oid, "
            "'INSERT') AND has_table_privilege(current_user, c.oid, 'DELETE') FROM pg_class c WHERE c.oid = "
            "to_regclass('kerlan.last_save')) "
            "FROM (SELECT (SELECT oid FROM pg_namespace WHERE nspname = 'kerlan') AS oid) n",
        inRunLanguage("Ошибка чтения описания базы", "Reading the database's description failed"));
    const auto value = [&r](int column) { return std::string(PQgetvalue(r.get(), 0, column)); };
    if (value(0) != "t" || value(2) == "0")
        throw Error(
            ErrorNumber::ProviderError,
            inRunLanguage("В базе данных " + m_serverName + " нет таблиц Kerlan: это не база приёмной комиссии.",
                          "The database " + m_serverName +
                              " has no Kerlan tables: it is not an admissions committee's database."),
            kSource);
    if (value(1) != "t" || value(3) != "0")
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("У пользователя " + user +
                                      " нет прав на чтение и запись таблиц Kerlan в базе данных " + m_serverName + ".",
                                  "The user " + user + " may not read and write the Kerlan tables in the database " +
                                      m_serverName + "."),
                    kSource);
    m_savesTokened = value(4) == "t";
}

PGconn *PgBackend::conn()
{
    if (!m_conn || PQstatus(m_conn.get()) == CONNECTION_BAD) {
        // A write transaction is lost with its connection: what it wrote is gone, and what follows
        // must not run on a new connection as if it were part of it.
        if (!m_transaction.empty()) {
            m_transaction.clear();
            throw Error(ErrorNumber::ProviderError, lostConnectionText(), kSource);
        }
        m_conn.reset();
        connect();
    }
    return m_conn.get();
}

std::string PgBackend::lostConnectionText() const
{
    return inRunLanguage("Связь с сервером базы данных " + m_serverName +
                             " потеряна; действие не выполнено, ничего не записано. Следующее действие подключится "
                             "заново.",
                         "The connection to the database server " + m_serverName +
                             " is lost; the action was not done, nothing is written. The next action connects again.");
}

void PgBackend::raise(const PGresult *result, const std::string &context)
{
    if (m_conn && PQstatus(m_conn.get()) == CONNECTION_BAD)
        throw Error(ErrorNumber::ProviderError, lostConnectionText(), kSource);
    std::string message = resultField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (message.empty())
        message = firstLine(m_conn ? PQerrorMessage(m_conn.get()) : "");
    throw Error(ErrorNumber::ProviderError, context + ": " + readableServerMessage(result, message), kSource);
}

PgResultHandle PgBackend::run(const std::string &sql, const std::string &context)
{
    if (m_beginPending)
        beginNow();
    PgResultHandle result(PQexec(conn(), sql.c_str()));
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        raise(result.get(), context);
    return result;
}

ColumnDescription PgBackend::origin(unsigned tableOid, int column)
{
    const auto key = std::make_pair(tableOid, column);
    if (const auto it = m_origins.find(key); it != m_origins.end())
        return it->second;
    // One look into the catalog per table: every column's name and declared type (a domain's
    // base type, which carries the length).
    const std::string oid = std::to_string(tableOid);
    const char *params[] = {oid.c_str()};
    const PgResultHandle r(PQexecParams(
        conn(),
        "SELECT a.attnum, c.relname, a.attname, CASE WHEN t.typtype = 'd' THEN format_type(t.typbasetype, t.typtypmod) "
        "ELSE format_type(a.atttypid, a.atttypmod) END FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped",
        1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        raise(r.get(), inRunLanguage("Ошибка чтения описания таблицы", "Reading the table's description failed"));
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        ColumnDescription d;
        d.table = PQgetvalue(r.get(), row, 1);
        d.column = PQgetvalue(r.get(), row, 2);
        d.declaredType = PQgetvalue(r.get(), row, 3);
        m_origins[{tableOid, std::atoi(PQgetvalue(r.get(), row, 0))}] = d;
    }
    return m_origins[key];
}

std::unique_ptr<BackendStatement> PgBackend::prepare(const std::string &sql)
{
    // Nothing is sent yet. The statement keeps a reference to this backend and must not outlive
    // it.
    return std::make_unique<PgStatement>(*this, sql);
}

void PgBackend::begin()
{
    // Sent with the transaction's first statement (one round trip for both).
    m_beginPending = true;
}

void PgBackend::beginNow()
{
    // The transaction's number is taken with the BEGIN: a COMMIT whose answer is lost is then
    // asked about instead of guessed.
    m_beginPending = false;
    const PgResultHandle r = run("BEGIN; SELECT txid_current()",
                                 inRunLanguage("Ошибка начала транзакции", "Starting the transaction failed"));
    m_transaction = PQntuples(r.get()) == 1 ? PQgetvalue(r.get(), 0, 0) : "";
}

PgResultHandle PgBackend::execute(const std::string &sql, const std::vector<const char *> &values)
{
    PGconn *c = conn();
    const int count = static_cast<int>(values.size());
    if (!m_beginPending)
        return PgResultHandle(PQexecParams(c, sql.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0));
    // BEGIN, the transaction's number and its first statement in one pipeline.
    if (PQenterPipelineMode(c) != 1) {
        beginNow();
        return PgResultHandle(PQexecParams(c, sql.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0));
    }
    m_beginPending = false;
    const bool sent = PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                      PQsendQueryParams(c, "SELECT txid_current()", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                      PQsendQueryParams(c, sql.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0) == 1 &&
                      PQpipelineSync(c) == 1;
    std::vector<PgResultHandle> results = sent ? pipelineResults() : std::vector<PgResultHandle>();
    PQexitPipelineMode(c);
    const auto failed = [](const PgResultHandle &r) {
        const auto status = PQresultStatus(r.get());
        return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
    };
    if (results.size() < 3 || failed(results[0]) || failed(results[1])) {
        // The statement never ran: the first failure, or the connection's, is the outcome.
        for (auto &r : results)
            if (failed(r))
                return std::move(r);
        return results.size() == 3 ? std::move(results[2]) : PgResultHandle();
    }
    m_transaction = PQntuples(results[1].get()) == 1 ? PQgetvalue(results[1].get(), 0, 0) : "";
    return std::move(results[2]);
}

void PgBackend::commit()
{
    if (m_beginPending) { // nothing ran: nothing to commit
        m_beginPending = false;
        return;
    }
    // Never on a new connection: that one holds no transaction, and its COMMIT would say nothing.
    if (!connected() && !m_transaction.empty()) {
        settleLostCommit();
        return;
    }
    DeskNotice saves;
    for (const std::string &action : m_toTell)
        saves.count(action);
    m_toTell.clear();
    // The transaction's saves go out with its COMMIT only when this desk may tell now; otherwise
    // they are counted for the next notice.
    DeskNotice told = m_untold;
    told += saves;
    bool noticeSent = false;
    PgResultHandle result = commitTelling(saves.any() && dueToTell() ? told.payload() : std::string(), noticeSent);
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) {
        m_transaction.clear();
        saved(saves, noticeSent);
        return;
    }
    if (connected() || m_transaction.empty())
        raise(result.get(), inRunLanguage("Ошибка завершения транзакции", "Finishing the transaction failed"));
    settleLostCommit();
    // Stored after all: the other desks are told on the new connection, when it is time to.
    saved(saves, false);
    if (dueToTell())
        tellOtherDesksNow();
}

PgResultHandle PgBackend::commitTelling(const std::string &payload, bool &told)
{
    // COMMIT and the notice in one pipeline: the notice runs after the COMMIT, in a transaction of
    // its own, and not at all when the COMMIT fails.
    told = false;
    PGconn *c = conn();
    if (payload.empty())
        return PgResultHandle(PQexec(c, "COMMIT"));
    const char *params[] = {payload.c_str()};
    if (PQenterPipelineMode(c) != 1) {
        PgResultHandle result(PQexec(c, "COMMIT"));
        if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) {
            const PgResultHandle notice(PQexecParams(c, kNotifyAfterCommit, 1, nullptr, params, nullptr, nullptr, 0));
            told = PQresultStatus(notice.get()) == PGRES_TUPLES_OK;
        }
        return result;
    }
    const bool sent = PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                      PQsendQueryParams(c, kNotifyAfterCommit, 1, nullptr, params, nullptr, nullptr, 0) == 1 &&
                      PQpipelineSync(c) == 1;
    std::vector<PgResultHandle> results = sent ? pipelineResults() : std::vector<PgResultHandle>();
    PQexitPipelineMode(c);
    told = results.size() >= 2 && PQresultStatus(results[1].get()) == PGRES_TUPLES_OK;
    return results.empty() ? PgResultHandle() : std::move(results.front());
}

namespace {
// "$n", the mark of a statement's nth value. Built by appending: GCC 12 at -O3 warns falsely
// (-Wrestrict) on a short literal added to a temporary string.
std::string parameterMark(std::size_t n)
{
    std::string mark("$");
    mark += std::to_string(n);
    return mark;
}

// A random name for one write (a version 4 UUID): no other desk's write has it.
std::string newToken()
{
    // Once a process: the library's start takes a lock of its own, for nothing after the first save.
    static const bool randomReady = sodium_init() >= 0;
    if (!randomReady)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не удалось подготовить генератор случайных чисел.",
                                  "Cannot prepare the random number generator."),
                    kSource);
    std::array<unsigned char, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

// Names in double quotes, separated by commas.
std::string nameList(const std::vector<std::string> &names)
{
    std::string list;
    for (const auto &n : names)
        list += (list.empty() ? "" : ", ") + quoteIdentifier(n);
    return list;
}

// An INSERT of one row into the columns, a "?" mark for each value (every column its default when
// none is named).
std::string insertText(const std::string &table, const std::vector<std::string> &columns)
{
    std::string marks;
    for (std::size_t i = 0; i < columns.size(); ++i)
        marks += marks.empty() ? "?" : ", ?";
    return "INSERT INTO " + quoteIdentifier(table) +
           (columns.empty() ? " DEFAULT VALUES" : " (" + nameList(columns) + ") VALUES (" + marks + ")");
}

bool succeeded(const PgResultHandle &r)
{
    const auto status = PQresultStatus(r.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

std::int64_t rowsChanged(const PgResultHandle &r)
{
    const char *n = PQcmdTuples(r.get());
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}
} // namespace

std::string PgBackend::goneTokens(std::vector<const char *> &values, std::string &text)
{
    // Deleted a few dozen at a time: a delete with every write would cost each save as much again.
    constexpr std::size_t kTokensPerSweep = 32;
    m_sweepingTokens = m_ownTokens.size() >= kTokensPerSweep;
    if (!m_sweepingTokens)
        return {};
    text.clear();
    for (const std::string &t : m_ownTokens)
        text += (text.empty() ? "{" : ",") + t;
    text += "}";
    values.push_back(text.c_str());
    return ", gone AS (DELETE FROM kerlan.last_save WHERE token = ANY(" + parameterMark(values.size()) + "::uuid[]))";
}

std::optional<std::int64_t> PgBackend::writeAlone(const std::string &sql, const std::vector<Value> &params,
                                                  const std::string &tell)
{
    if (inTransaction())
        return std::nullopt;
    conn(); // a lost connection is made anew here, and the register learnt again
    if (!m_savesTokened)
        return std::nullopt;
    PgStatement statement(*this, sql);
    statement.bind(params);
    std::vector<std::string> texts;
    std::vector<const char *> values = statement.parameters(texts);
    // One statement writes the row and, only when it changed one, the write's token; now and then
    // the same statement deletes this desk's earlier tokens.
    const std::string token = newToken();
    values.push_back(token.c_str());
    const std::string tokenMark = parameterMark(values.size());
    std::string earlier;
    const std::string write = "WITH written AS (" + statement.text() + " RETURNING 1)" + goneTokens(values, earlier) +
                              " INSERT INTO kerlan.last_save (token) SELECT " + tokenMark + "::uuid FROM written";
    const PgResultHandle result = sendAlone(write, values, token, tell);
    return result ? rowsChanged(result) : 1;
}

std::optional<std::vector<Value>> PgBackend::insertAlone(const std::string &table,
                                                         const std::vector<std::string> &columns,
                                                         const std::vector<Value> &values,
                                                         const std::vector<std::string> &readBack,
                                                         const std::string &tell)
{
    if (inTransaction() || readBack.empty())
        return std::nullopt;
    conn();
    if (!m_savesTokened)
        return std::nullopt;
    // The token keeps the new row's key, so that a desk that lost the answer reads the row back.
    const std::vector<std::string> key = primaryKey(table);
    if (key.size() != 1)
        return std::nullopt;
    const std::string name = quoteIdentifier(table), back = nameList(readBack);
    PgStatement statement(*this, insertText(table, columns));
    statement.bind(values);
    std::vector<std::string> texts;
    std::vector<const char *> params = statement.parameters(texts);
    const std::string token = newToken();
    params.push_back(token.c_str());
    const std::string tokenMark = parameterMark(params.size());
    std::string earlier;
    const std::string write = "WITH written AS (" + statement.text() + " RETURNING " + back + ", " +
                              quoteIdentifier(key[0]) + "::text AS kerlan_key)" + goneTokens(params, earlier) +
                              ", marked AS (INSERT INTO kerlan.last_save (token, row_key) SELECT " + tokenMark +
                              "::uuid, kerlan_key FROM written) SELECT " + back + " FROM written";
    PgResultHandle result = sendAlone(write, params, token, tell);
    if (!result) {
        // Stored, its answer lost: the row as it stands now, found by the key its token keeps.
        const char *byToken[] = {token.c_str()};
        const PgResultHandle stored(PQexecParams(conn(), "SELECT row_key FROM kerlan.last_save WHERE token = $1::uuid",
                                                 1, nullptr, byToken, nullptr, nullptr, 0));
        if (PQresultStatus(stored.get()) != PGRES_TUPLES_OK || PQntuples(stored.get()) != 1)
            raise(stored.get(), inRunLanguage("Ошибка чтения записанной строки", "Reading the stored row failed"));
        const char *byKey[] = {PQgetvalue(stored.get(), 0, 0)};
        result.reset(PQexecParams(
            conn(), ("SELECT " + back + " FROM " + name + " WHERE " + quoteIdentifier(key[0]) + " = $1").c_str(), 1,
            nullptr, byKey, nullptr, nullptr, 0));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            raise(result.get(), inRunLanguage("Ошибка чтения записанной строки", "Reading the stored row failed"));
    }
    std::vector<Value> row(readBack.size());
    if (PQntuples(result.get()) > 0)
        for (std::size_t k = 0; k < readBack.size(); ++k)
            row[k] = resultValue(result.get(), 0, static_cast<int>(k));
    return row;
}

PgResultHandle PgBackend::sendAlone(const std::string &write, const std::vector<const char *> &values,
                                    const std::string &token, const std::string &tell)
{
    PGconn *c = conn();
    if (PQenterPipelineMode(c) != 1)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage<std::string>("Ошибка выполнения запроса: ", "The query failed: ") +
                        firstLine(PQerrorMessage(c)),
                    kSource);
    // BEGIN, the write, COMMIT and then, in a transaction of their own, the notice (when this desk
    // may tell now: it carries the counts left untold too, and is sent only when the write stored
    // its token, so a write that found no row tells nobody) and the sweep of tokens this desk left
    // in earlier sessions: all in one exchange. After a failure the server skips the rest.
    const auto send = [c](const char *text, const std::vector<const char *> &with) {
        return PQsendQueryParams(c, text, static_cast<int>(with.size()), nullptr, with.data(), nullptr, nullptr, 0) ==
               1;
    };
    DeskNotice save;
    save.count(tell);
    const bool telling = save.any() && dueToTell();
    DeskNotice told = m_untold;
    told += save;
    const std::string payload = telling ? told.payload() : std::string();
    bool sent = send("BEGIN", {}) && send(write.c_str(), values) && send("COMMIT", {});
    if (telling)
        sent = sent && send((std::string(kNotifyAfterCommit) + " FROM kerlan.last_save WHERE token = $2::uuid").c_str(),
                            {payload.c_str(), token.c_str()});
    if (!m_staleTokensSwept)
        sent = sent &&
               send("DELETE FROM kerlan.last_save WHERE desk = session_user AND made < now() - interval '1 day'", {});
    sent = sent && PQpipelineSync(c) == 1;
    std::vector<PgResultHandle> results = sent ? pipelineResults() : std::vector<PgResultHandle>();
    PQexitPipelineMode(c);
    const auto ok = [&results](std::size_t i) { return i < results.size() && succeeded(results[i]); };
    if (ok(0) && ok(1) && ok(2)) {
        if (m_sweepingTokens)
            m_ownTokens.clear();
        if (rowsChanged(results[1]) > 0) {
            m_ownTokens.push_back(token);
            saved(save, telling && ok(3) && PQntuples(results[3].get()) == 1);
        }
        m_staleTokensSwept = true;
        return std::move(results[1]);
    }
    if (connected()) {
        // Refused by the server: nothing was stored, and the transaction is ended.
        if (PQtransactionStatus(c) != PQTRANS_IDLE)
            PQclear(PQexec(c, "ROLLBACK"));
        for (std::size_t i = 0; i < results.size() && i < 3; ++i)
            if (!succeeded(results[i]))
                raise(results[i].get(),
                      i == 2 ? inRunLanguage("Ошибка завершения транзакции", "Finishing the transaction failed")
                             : inRunLanguage("Ошибка выполнения запроса", "The query failed"));
        raise(nullptr, inRunLanguage("Ошибка выполнения запроса", "The query failed"));
    }
    // The connection broke on the way. A write that found no row or was refused stored nothing,
    // whatever became of its COMMIT; otherwise the server is asked.
    if (ok(1) && rowsChanged(results[1]) == 0)
        return std::move(results[1]);
    if (results.size() > 1 && !ok(1))
        raise(results[1].get(), inRunLanguage("Ошибка выполнения запроса", "The query failed"));
    settleLostWrite(token);
    if (m_sweepingTokens)
        m_ownTokens.clear();
    m_ownTokens.push_back(token);
    // Stored: the other desks are told on the new connection, when it is time to; a notice that
    // does not go out leaves the save stored all the same.
    saved(save, false);
    if (dueToTell())
        tellOtherDesksNow();
    return ok(1) ? std::move(results[1]) : PgResultHandle();
}

std::vector<PgResultHandle> PgBackend::pipelineResults()
{
    // Every result up to the pipeline's end (each statement's is followed by a null); a broken
    // connection ends the reading early.
    std::vector<PgResultHandle> results;
    while (connected()) {
        PgResultHandle r(PQgetResult(m_conn.get()));
        if (!r) {
            if (PQstatus(m_conn.get()) == CONNECTION_BAD)
                break;
            continue;
        }
        if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
            break;
        results.push_back(std::move(r));
    }
    return results;
}

void PgBackend::settleLostCommit()
{
    // The transaction's number was taken inside it; the server keeps the fate of recent ones. A
    // session the server has not yet seen end may still hold the transaction open for a moment
    // ("in progress"); it ends it within the connect timeout (its connection is gone).
    const std::string transaction = std::move(m_transaction);
    m_transaction.clear();
    settleLost([&] {
        const char *params[] = {transaction.c_str()};
        const PgResultHandle r(
            PQexecParams(m_conn.get(), "SELECT txid_status($1::bigint)", 1, nullptr, params, nullptr, nullptr, 0));
        const std::string outcome =
            PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1 && !PQgetisnull(r.get(), 0, 0)
                ? PQgetvalue(r.get(), 0, 0)
                : "";
        if (outcome == "in progress")
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return outcome == "committed"     ? Outcome::Stored
               : outcome == "aborted"     ? Outcome::NotStored
               : outcome == "in progress" ? Outcome::Pending
                                          : Outcome::Unknown;
    });
}

void PgBackend::settleLostWrite(const std::string &token)
{
    // The write stored its token when it changed a row, and only then. Storing the same token
    // again tells: refused as a duplicate, the write was committed; stored, it was not, and the
    // token now standing in its place keeps the lost write (a session the server has not yet
    // ended) from ever committing later. It is left for the sweep of old tokens, not deleted by
    // the next write, so that it outlives any such session. While the lost session still holds
    // the token uncommitted, the insert waits for it (up to the lock timeout) instead of
    // misreading it.
    settleLost([&] {
        const char *params[] = {token.c_str()};
        const PgResultHandle r(PQexecParams(m_conn.get(), "INSERT INTO kerlan.last_save (token) VALUES ($1::uuid)", 1,
                                            nullptr, params, nullptr, nullptr, 0));
        const std::string state = resultField(r.get(), PG_DIAG_SQLSTATE);
        if (PQresultStatus(r.get()) == PGRES_COMMAND_OK)
            return Outcome::NotStored;
        if (state == "23505")
            return Outcome::Stored;
        return state == "55P03" ? Outcome::Pending : Outcome::Unknown;
    });
}

void PgBackend::settleLost(const std::function<Outcome()> &ask)
{
    // The connection broke after the COMMIT went out: the server may have stored the write or
    // not. A new session asks the server what became of it.
    const std::string unknown =
        inRunLanguage("Связь с сервером базы данных " + m_serverName +
                          " прервалась во время сохранения, и неизвестно, записано ли изменение",
                      "The connection to the database server " + m_serverName +
                          " broke during a save, and whether the change is written is not known");
    m_conn.reset();
    try {
        connect();
    } catch (const Error &error) {
        throw Error(ErrorNumber::OutcomeUnknown,
                    unknown + ": " + error.description() +
                        inRunLanguage(" Когда связь восстановится, нажмите «Сброс» и проверьте запись, прежде чем "
                                      "вводить её снова.",
                                      " When the connection is back, press «Сброс» and check the record before "
                                      "entering it again."),
                    kSource);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_login.connectTimeoutSeconds);
    for (;;) {
        const Outcome outcome = ask();
        if (outcome == Outcome::Stored)
            return; // stored: the write goes on as a save that was answered
        if (outcome == Outcome::NotStored)
            throw Error(ErrorNumber::ProviderError,
                        inRunLanguage("Связь с сервером базы данных " + m_serverName +
                                          " прервалась во время сохранения; сервер изменение не записал. Связь "
                                          "восстановлена: повторите действие.",
                                      "The connection to the database server " + m_serverName +
                                          " broke during a save; the server did not write the change. The connection "
                                          "is back: do it again."),
                        kSource);
        if (outcome != Outcome::Pending || std::chrono::steady_clock::now() >= deadline)
            throw Error(ErrorNumber::OutcomeUnknown,
                        unknown + inRunLanguage(". Нажмите «Сброс» и проверьте запись, прежде чем вводить её снова.",
                                                ". Press «Сброс» and check the record before entering it again."),
                        kSource);
    }
}

void PgBackend::rollback() noexcept
{
    m_transaction.clear();
    m_toTell.clear();
    if (std::exchange(m_beginPending, false))
        return;
    if (connected())
        PQclear(PQexec(m_conn.get(), "ROLLBACK"));
}

std::string PgBackend::tableQuery(const std::string &table)
{
    // A key of a and b gives ORDER BY a, b with the names quoted; a table without a primary key
    // gets no ORDER BY, and its row order is up to the server.
    std::string order;
    for (const auto &key : primaryKey(table))
        order += (order.empty() ? " ORDER BY " : ", ") + quoteIdentifier(key);
    return "SELECT * FROM " + quoteIdentifier(table) + order;
}

bool PgBackend::inTransaction() const
{
    // A lost connection (PQTRANS_UNKNOWN) holds no transaction: what comes next reconnects and must
    // begin its own, or its statements would each commit alone.
    if (m_beginPending)
        return true;
    if (!m_conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    return status != PQTRANS_IDLE && status != PQTRANS_UNKNOWN;
}

std::vector<std::string> PgBackend::primaryKey(const std::string &table)
{
    // Asked at every write: the answer is kept for the connection (a table without a key is
    // asked about again, as it may be made meanwhile).
    if (const auto it = m_primaryKeys.find(table); it != m_primaryKeys.end())
        return it->second;
    const std::string name = quoteIdentifier(table);
    const char *params[] = {name.c_str()};
    const PgResultHandle r(PQexecParams(
        conn(),
        "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
        "WHERE i.indrelid = to_regclass($1) AND i.indisprimary ORDER BY array_position(i.indkey::int2[], a.attnum)",
        1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        raise(r.get(), inRunLanguage("Ошибка чтения описания таблицы", "Reading the table's description failed"));
    std::vector<std::string> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out.emplace_back(PQgetvalue(r.get(), row, 0));
    if (!out.empty())
        m_primaryKeys[table] = out;
    return out;
}

std::vector<Value> PgBackend::insertRow(const std::string &table, const std::vector<std::string> &columns,
                                        const std::vector<Value> &values, const std::vector<std::string> &readBack)
{
    const std::string back = nameList(readBack);
    const std::string sql = insertText(table, columns) + (back.empty() ? "" : " RETURNING " + back);
    PgStatement ins(*this, sql);
    ins.bind(values);
    std::vector<Value> row(readBack.size());
    if (ins.step())
        for (std::size_t k = 0; k < readBack.size(); ++k)
            row[k] = ins.column(static_cast<int>(k));
    return row;
}

std::string PgBackend::sameValueCondition(const std::string &quotedColumn, bool isText) const
{
    // Name columns compare by the folding "=", so a text is compared as plain text.
    return isText ? quotedColumn + "::text = ?" : quotedColumn + " = ?";
}

std::string PgBackend::currentTimeSql() const
{
    // clock_timestamp moves on within a transaction, where now() would stay at its start. It is
    // the server's clock, so desks with differing clocks share one time.
    return "to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS')";
}

void PgBackend::keysPastHighest(const std::string &table, const std::string &column, std::int64_t atLeast)
{
    const std::string t = quoteIdentifier(table), c = quoteIdentifier(column);
    const std::string floor = std::to_string(atLeast);
    // The literal names the table for pg_get_serial_sequence; the names are the store's own.
    run("SELECT setval(pg_get_serial_sequence('kerlan." + t + "', '" + column + "'), greatest(coalesce(max(" + c +
            "), 0), " + floor + ", 1), greatest(coalesce(max(" + c + "), 0), " + floor + ") > 0) FROM " + t,
        inRunLanguage("Ошибка установки счётчика ключей", "Setting the key counter failed"));
}

std::string PgBackend::passwordVerifier(const std::string &role, const std::string &password)
{
    char *verifier = PQencryptPasswordConn(conn(), password.c_str(), role.c_str(), "scram-sha-256");
    if (!verifier)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage<std::string>("Не удалось подготовить пароль для сервера: ",
                                               "Cannot prepare the password for the server: ") +
                        firstLine(PQerrorMessage(conn())),
                    kSource);
    std::string out = verifier;
    PQfreemem(verifier);
    return out;
}

std::string PgBackend::rowIdentity() const
{
    // The row's physical place. An update gives the row a new one, so the value only serves for a
    // row read just before and not as a lasting key.
    return "ctid";
}

} // namespace Store
