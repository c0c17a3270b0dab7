/*
 * Keeps one libpq session to a PostgreSQL server and carries the store's work over it:
 * transactions, inserts, catalog look-ups and change notices between desks. Queries and commands
 * get the session from conn(), which connects again after a loss, and failures become errors
 * through raise(). The notice readers and rollback() look at m_conn directly, so they do not
 * reconnect. Notices gather in m_pending until takeChangesElsewhere() hands out their counts.
 * Statements with "?" marks go through PgStatement, which calls back for the connection, for
 * errors and for the origin of its result columns.
 */
#include "store/PgBackend.h"

#include "platform/SocketWait.h"
#include "store/Error.h"
#include "store/PgMessages.h"
#include "store/Schema.h"

#include <libpq-fe.h>
#include <sodium.h>

#include <cstdlib>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";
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

void PgBackend::connect()
{
    // Check the text first: a bad connection string gets libpq's reason, and one carrying a
    // password is refused, since it would sit in the settings in the clear.
    char *parseError = nullptr;
    // Only what the string itself spells out has a value here; the other options come back with a
    // null val, which the loop below reads as empty.
    PQconninfoOption *options = PQconninfoParse(m_login.connectionString.c_str(), &parseError);
    if (!options) {
        // The reason is copied before libpq's buffer is freed; the error is built from the copy.
        const std::string reason = firstLine(parseError);
        PQfreemem(parseError);
        throw Error(ErrorNumber::InvalidArgument, "Неверная строка подключения к серверу базы данных: " + reason + ".",
                    kSource);
    }
    std::string host, port, dbname, user;
    bool hasPassword = false;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        const std::string key = o->keyword, value = o->val ? o->val : "";
        // A host name is preferred for the messages, and a bare address stands in when there is
        // none.
        if (key == "host" || (key == "hostaddr" && host.empty()))
            host = value;
        else if (key == "port")
            port = value;
        else if (key == "dbname")
            dbname = value;
        else if (key == "user")
            user = value;
        else if (key == "password" && !value.empty())
            hasPassword = true;
    }
    PQconninfoFree(options);
    if (hasPassword)
        throw Error(ErrorNumber::InvalidArgument,
                    "Строка подключения к серверу базы данных не должна содержать пароль: пароль берётся из файла "
                    "паролей PostgreSQL или из настроек пользователя.",
                    kSource);
    // The same precedence as the connection itself: the string's user first, then the login's.
    // This copy only serves the messages.
    if (user.empty())
        user = m_login.user;
    // For host=db1 port=5433 dbname=reg this gives "db1:5433, база reg"; parts that were not given
    // are left out.
    m_serverName = (host.empty() ? std::string("localhost") : host) + (port.empty() ? "" : ":" + port) +
                   (dbname.empty() ? "" : ", база " + dbname);

    std::string password = m_login.password ? m_login.password() : std::string();
    // The floor of 2 keeps the lock and network limits from becoming 0, which would mean no limit
    // for lock_timeout. A setting of 1 gives "2" here and 2000 below, since tcp_user_timeout
    // counts in milliseconds.
    const std::string timeout = std::to_string(m_login.connectTimeoutSeconds < 2 ? 2 : m_login.connectTimeoutSeconds);
    // Waiting for a row another desk is writing, and for a silent network, ends after the same
    // few seconds as a connect, so no desk freezes.
    const std::string sessionOptions = "-c search_path=kerlan -c lock_timeout=" + timeout + "s";
    const std::string userTimeout = std::to_string(std::atoi(timeout.c_str()) * 1000);
    // Later keywords override what the expanded connection string says; the login's user comes
    // first, so the connection string's own user wins.
    // The values must outlive PQconnectdbParams: each is a string of this function or a literal.
    std::vector<const char *> keys, values;
    auto add = [&](const char *k, const char *v) {
        keys.push_back(k);
        values.push_back(v);
    };
    if (!m_login.user.empty())
        add("user", m_login.user.c_str());
    // The whole connection string travels as dbname; the last argument of PQconnectdbParams, 1,
    // asks libpq to expand it into its parts.
    add("dbname", m_login.connectionString.c_str());
    if (!password.empty())
        add("password", password.c_str());
    add("connect_timeout", timeout.c_str());
    add("tcp_user_timeout", userTimeout.c_str());
    add("options", sessionOptions.c_str());
    add("client_encoding", "UTF8");
    add("application_name", "Kerlan");
    // libpq finds the end of both arrays by the null keyword, so nothing may be added after this.
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PgHandle conn(PQconnectdbParams(keys.data(), values.data(), 1));
    // An ordinary fill just before the string is dropped could be optimized away; sodium_memzero
    // is not. It comes ahead of the checks, so the copy is wiped on the failing paths too.
    sodium_memzero(password.data(), password.size());
    password.clear();
    if (!conn)
        throw Error(ErrorNumber::ProviderError, "Недостаточно памяти для подключения к серверу базы данных.", kSource);
    // A failed connect leaves no result and so no SQLSTATE to test; the cause is read from the
    // message text. The role test needs both of its parts, because "does not exist" alone also
    // ends the message about a missing database, which is told apart below.
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn.get());
        if (PQconnectionNeedsPassword(conn.get()) || contains(message, "authentication failed") ||
            contains(message, "no password supplied") ||
            (contains(message, "role \"") && contains(message, "does not exist")) ||
            contains(message, "no pg_hba.conf entry"))
            throw Error(ErrorNumber::AuthFailed,
                        "Сервер базы данных " + m_serverName + " отклонил вход пользователя " + user +
                            ": неверное имя пользователя или пароль, или этому пользователю вход не разрешён.",
                        kSource);
        if (contains(message, "database \"") && contains(message, "does not exist"))
            throw Error(ErrorNumber::ProviderError,
                        "На сервере базы данных " + m_serverName + " нет такой базы данных.", kSource);
        throw Error(ErrorNumber::ProviderError,
                    "Не удалось подключиться к серверу базы данных " + m_serverName + ": сервер недоступен (" +
                        firstLine(message.c_str()) + ").",
                    kSource);
    }
    // The server's notices (a cascading drop, say) are not for the clerk; errors come as results.
    PQsetNoticeProcessor(conn.get(), [](void *, const char *) {}, nullptr);
    // The name is asked of the connection, as it may have come from the connection string or from
    // libpq's own default rather than from m_login.
    setLogin(PQuser(conn.get()));
    // The member must be set before the steps below: both go through run() and conn(), and with
    // m_conn still empty conn() would call connect() again without end.
    m_conn = std::move(conn);
    if (m_requireTables) {
        checkTables(user);
        // A subscription belongs to one session, so it is repeated here after each reconnect.
        run("LISTEN kerlan_register", "Ошибка подписки на изменения реестра");
    }
}

void PgBackend::readNotices()
{
    // Takes what has already arrived on the socket without waiting for more; PQnotifies then hands
    // out one notice at a time from what was read.
    PQconsumeInput(m_conn.get());
    const int session = PQbackendPID(m_conn.get());
    while (PGnotify *notice = PQnotifies(m_conn.get())) {
        // be_pid is the server process of the session that sent the notice, so a match means this
        // desk's own write.
        if (notice->be_pid != session) {
            const std::string_view action = notice->extra ? notice->extra : "";
            // The reference picks the counter by the notice's text: "add" from another desk raises
            // added from 0 to 1, and a text not known here goes to other.
            int &count = action == "add"      ? m_pending.added
                         : action == "change" ? m_pending.changed
                         : action == "delete" ? m_pending.deleted
                                              : m_pending.other;
            ++count;
        }
        PQfreemem(notice);
    }
}

void PgBackend::tellOtherDesks(const std::string &action)
{
    const char *params[] = {action.c_str()};
    // NOTIFY itself takes no parameters, hence the function call. Inside a transaction the server
    // delivers the notice at commit, so a change rolled back is not announced.
    const PgResultHandle r(
        PQexecParams(conn(), "SELECT pg_notify('kerlan_register', $1)", 1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        raise(r.get(), "Ошибка оповещения других рабочих мест");
}

bool PgBackend::waitForChangesElsewhere(int milliseconds)
{
    // The server holds notices back while a session is in a transaction, so waiting then would be
    // in vain. A lost connection is not renewed here; the wait just reports nothing.
    if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK || inTransaction())
        return false;
    // Notices may already sit in libpq's buffer, read along with an earlier result. The socket
    // would not become readable for those, so they are looked at before waiting.
    readNotices();
    if (m_pending.any())
        return true;
    if (!Platform::waitReadable(PQsocket(m_conn.get()), milliseconds))
        return false;
    readNotices();
    // The socket can wake for something other than another desk's notice, so the counters decide
    // and not the wake itself.
    return m_pending.any();
}

void PgBackend::takeChangesElsewhere(int &added, int &changed, int &deleted, bool &lost)
{
    // The caller's totals stay as they are; the notices are picked up by a later call outside the
    // transaction.
    if (inTransaction())
        return;
    // A lost connection hears no notices: the desk is told so (the next operation connects again;
    // what was told meanwhile is not heard).
    const auto connectionLost = [this] { return !m_conn || PQstatus(m_conn.get()) != CONNECTION_OK; };
    if (connectionLost()) {
        lost = true;
        return;
    }
    readNotices();
    if (!m_pending.any()) {
        // One short round trip lets the server hand over what it has queued for this session, and
        // shows a connection the server has dropped.
        PQclear(PQexec(m_conn.get(), ""));
        if (connectionLost()) {
            lost = true;
            return;
        }
        readNotices();
    }
    // Counts are added to what the caller passed in, not assigned. The other kind has no total of
    // its own: it ends a wait but is cleared here without being reported.
    added += m_pending.added;
    changed += m_pending.changed;
    deleted += m_pending.deleted;
    m_pending = {};
}

void PgBackend::checkTables(const std::string &user)
{
    // Every Kerlan table must be there and readable and writable by this login; a clear message
    // now is better than a failure at the first window.
    // The register's tables and the log (which desks only add to); the counter is the limit
    // trigger's own.
    std::string names;
    // Builds the quoted list for the IN below, such as 'a', 'b' for two tables.
    for (const auto &table : schemaTables())
        names += (names.empty() ? "'" : ", '") + table.name + "'";
    // The inner SELECT gives one row even when the schema is missing, with a null oid, so row 0
    // can be read without a count. The columns are: schema present, schema usable, number of
    // tables named abitur, number of tables failing the privilege tests.
    const PgResultHandle r = run(
        "SELECT n.oid IS NOT NULL, has_schema_privilege(current_user, n.oid, 'USAGE'), "
        "(SELECT count(*) FROM pg_class c WHERE c.relnamespace = n.oid AND c.relkind = 'r' AND c.relname = 'abitur'), "
        "(SELECT count(*) FROM pg_class c WHERE c.relnamespace = n.oid AND c.relkind = 'r' AND ((c.relname IN (" +
            names +
            ") AND NOT has_table_privilege(current_user, c.oid, 'SELECT, INSERT, UPDATE, DELETE')) OR "
            "(c.relname = 'abitur_log' AND NOT has_table_privilege(current_user, c.oid, 'INSERT')))) "
            "FROM (SELECT (SELECT oid FROM pg_namespace WHERE nspname = 'kerlan') AS oid) n",
        "Ошибка чтения описания базы");
    const auto value = [&r](int column) { return std::string(PQgetvalue(r.get(), 0, column)); };
    // Tested before the rights, since without the schema the privilege column is null and would be
    // reported as missing rights.
    if (value(0) != "t" || value(2) == "0")
        throw Error(ErrorNumber::ProviderError,
                    "В базе данных " + m_serverName + " нет таблиц Kerlan: это не база приёмной комиссии.", kSource);
    if (value(1) != "t" || value(3) != "0")
        throw Error(ErrorNumber::ProviderError,
                    "У пользователя " + user + " нет прав на чтение и запись таблиц Kerlan в базе данных " +
                        m_serverName + ".",
                    kSource);
}

PGconn *PgBackend::conn()
{
    // Reconnecting closes the old PGconn, so a pointer from an earlier call must not be kept
    // across another call. The handle is emptied first: if connect() fails, the next call finds no
    // connection and tries again.
    if (!m_conn || PQstatus(m_conn.get()) == CONNECTION_BAD) {
        m_conn.reset();
        connect();
    }
    return m_conn.get();
}

void PgBackend::raise(const PGresult *result, const std::string &context)
{
    // Looks at m_conn and not conn(), which would reconnect and so hide the loss being reported.
    if (m_conn && PQstatus(m_conn.get()) == CONNECTION_BAD)
        throw Error(ErrorNumber::ProviderError,
                    "Связь с сервером базы данных " + m_serverName +
                        " потеряна; действие не выполнено, ничего не записано. Следующее действие подключится заново.",
                    kSource);
    // The result's own text comes first; with no result, or one without this field, the
    // connection's last message is used.
    std::string message = resultField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (message.empty())
        message = firstLine(m_conn ? PQerrorMessage(m_conn.get()) : "");
    throw Error(ErrorNumber::ProviderError, context + ": " + readableServerMessage(result, message), kSource);
}

PgResultHandle PgBackend::run(const std::string &sql, const std::string &context)
{
    // A null result, as after running out of memory, reads as a fatal error in PQresultStatus, so
    // it also ends in raise().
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
        raise(r.get(), "Ошибка чтения описания таблицы");
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        ColumnDescription d;
        d.table = PQgetvalue(r.get(), row, 1);
        d.column = PQgetvalue(r.get(), row, 2);
        d.declaredType = PQgetvalue(r.get(), row, 3);
        // Keyed by the catalog's column number and not by the row, because dropped columns leave
        // gaps in the numbering.
        m_origins[{tableOid, std::atoi(PQgetvalue(r.get(), row, 0))}] = d;
    }
    // A column the catalog did not list gets an empty description here, which is then remembered,
    // so it is not asked for again.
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
    run("BEGIN", "Ошибка начала транзакции");
}

void PgBackend::commit()
{
    run("COMMIT", "Ошибка завершения транзакции");
}

void PgBackend::rollback() noexcept
{
    // A transaction ends with its session, so a lost connection needs no ROLLBACK, and
    // reconnecting could throw out of a noexcept method. The outcome is dropped for the same
    // reason.
    if (m_conn && PQstatus(m_conn.get()) == CONNECTION_OK)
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
    if (!m_conn)
        return false;
    // A transaction in which a statement failed still counts as open: the server refuses further
    // work in it until it is rolled back.
    const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
    return status != PQTRANS_IDLE && status != PQTRANS_UNKNOWN;
}

std::vector<std::string> PgBackend::primaryKey(const std::string &table)
{
    // to_regclass reads its argument as an identifier and would fold unquoted capitals. It gives
    // null for an unknown table, so the list comes back empty instead of an error. The ORDER BY
    // keeps the key's own column order, which may differ from the table's.
    const std::string name = quoteIdentifier(table);
    const char *params[] = {name.c_str()};
    const PgResultHandle r(PQexecParams(
        conn(),
        "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
        "WHERE i.indrelid = to_regclass($1) AND i.indisprimary ORDER BY array_position(i.indkey::int2[], a.attnum)",
        1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        raise(r.get(), "Ошибка чтения описания таблицы");
    std::vector<std::string> out;
    for (int row = 0; row < PQntuples(r.get()); ++row)
        out.emplace_back(PQgetvalue(r.get(), row, 0));
    return out;
}

std::vector<Value> PgBackend::insertRow(const std::string &table, const std::vector<std::string> &columns,
                                        const std::vector<Value> &values, const std::vector<std::string> &readBack)
{
    // Columns a and b with id to read back give INSERT INTO t (a, b) VALUES (?, ?) RETURNING id,
    // names quoted; no columns at all gives DEFAULT VALUES. The values must match the columns in
    // number and order.
    std::string cols, marks, back;
    for (const auto &c : columns) {
        cols += (cols.empty() ? "" : ", ") + quoteIdentifier(c);
        marks += marks.empty() ? "?" : ", ?";
    }
    for (const auto &c : readBack)
        back += (back.empty() ? "" : ", ") + quoteIdentifier(c);
    const std::string sql = "INSERT INTO " + quoteIdentifier(table) +
                            (cols.empty() ? " DEFAULT VALUES" : " (" + cols + ") VALUES (" + marks + ")") +
                            (back.empty() ? "" : " RETURNING " + back);
    PgStatement ins(*this, sql);
    ins.bind(values);
    std::vector<Value> row(readBack.size());
    // A row comes back only with RETURNING. Without one, the result keeps its default values, one
    // for each name in readBack.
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
    // With a highest key of 7 and atLeast 3 the counter is set to 7 as used, so the next key is 8.
    // An empty table with atLeast 0 gives 1 as not yet used, so the next key is 1; setval does not
    // accept 0 for an ordinary sequence, hence the extra 1 in greatest. A rollback does not undo
    // setval.
    const std::string floor = std::to_string(atLeast);
    // The literal names the table for pg_get_serial_sequence; the names are the store's own.
    run("SELECT setval(pg_get_serial_sequence('kerlan." + t + "', '" + column + "'), greatest(coalesce(max(" + c +
            "), 0), " + floor + ", 1), greatest(coalesce(max(" + c + "), 0), " + floor + ") > 0) FROM " + t,
        "Ошибка установки счётчика ключей");
}

std::string PgBackend::passwordVerifier(const std::string &role, const std::string &password)
{
    // The verifier is computed on this side by libpq. Naming the method spares a question to the
    // server about its password setting.
    char *verifier = PQencryptPasswordConn(conn(), password.c_str(), role.c_str(), "scram-sha-256");
    if (!verifier)
        throw Error(ErrorNumber::ProviderError,
                    "Не удалось подготовить пароль для сервера: " + firstLine(PQerrorMessage(conn())), kSource);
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
