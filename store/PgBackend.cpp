#include "store/PgBackend.h"

#include "store/ConnectionImpl.h"

#include "platform/SocketWait.h"
#include "store/Error.h"
#include "store/Schema.h"
#include "store/TextFold.h"

#include <libpq-fe.h>
#include <sodium.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";

// Type numbers of the server's built-in types (fixed by the server, pg_type.dat).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

std::string firstLine(const char *message)
{
    std::string s = message ? message : "";
    const auto end = s.find('\n');
    if (end != std::string::npos)
        s.erase(end);
    return s;
}

std::string field(const PGresult *result, int code)
{
    const char *v = result ? PQresultErrorField(result, code) : nullptr;
    return v ? v : "";
}

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// The text after the first run of blanks and ";" and comments is what decides whether a text is
// empty; libpq would run an empty text without complaint.
bool blankStatement(const std::string &sql)
{
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';')
            continue;
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = sql.find('\n', i);
            if (i == std::string::npos)
                return true;
            continue;
        }
        return false;
    }
    return true;
}

// The store writes each parameter as "?"; the server numbers them ($1, $2, ...). Marks inside
// quoted texts, quoted names and comments are text, not parameters.
std::string numberParameters(const std::string &sql, int &count)
{
    std::string out;
    out.reserve(sql.size() + 8);
    count = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string::npos ? sql.size() : end + 1;
            out.append(sql, i, stop - i);
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string::npos ? sql.size() : end;
            out.append(sql, i, stop - i);
            i = stop - 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? sql.size() : end + 2;
            out.append(sql, i, stop - i);
            i = stop - 1;
        } else if (c == '?') {
            out += '$' + std::to_string(++count);
        } else {
            out += c;
        }
    }
    return out;
}

std::string valueText(const Value &v)
{
    if (v.type() == Value::Type::Real) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        return std::string(buf, r.ptr);
    }
    return v.toText();
}

// The server's messages are in English; each reaching the user is given in the program's language
// by its SQLSTATE, with the table, column or constraint it names. A trigger's own RAISE text is
// the database's and is kept as written.
std::string readableMessage(const PGresult *result, const std::string &serverMessage)
{
    const std::string state = field(result, PG_DIAG_SQLSTATE);
    const std::string column = field(result, PG_DIAG_COLUMN_NAME);
    const std::string constraint = field(result, PG_DIAG_CONSTRAINT_NAME);
    auto quoted = [&serverMessage] {
        const auto a = serverMessage.find('"');
        const auto b = a == std::string::npos ? a : serverMessage.find('"', a + 1);
        return b == std::string::npos ? std::string() : serverMessage.substr(a + 1, b - a - 1);
    };
    if (state == "P0001")
        return serverMessage;
    if (state == "23505") {
        // "Key (kod_fac)=(1) already exists." names the key's columns.
        const std::string detail = field(result, PG_DIAG_MESSAGE_DETAIL);
        const std::string table = field(result, PG_DIAG_TABLE_NAME);
        const auto open = detail.find('('), close = detail.find(")=");
        if (open != std::string::npos && close != std::string::npos && close > open && !table.empty())
            return "такое значение уже есть в другой записи (поле " + table + "." +
                   detail.substr(open + 1, close - open - 1) + ").";
        return "такое значение уже есть в другой записи (ограничение " + constraint + ").";
    }
    if (state == "23502")
        return "поле " + column + " должно содержать значение.";
    if (state == "23514")
        return "значение не проходит проверку " + constraint + ".";
    if (state == "23503")
        return "запись связана с записями другой таблицы.";
    if (state == "42P01")
        return "в базе нет таблицы " + quoted() + ".";
    if (state == "42703") {
        // 'column "c" of relation "t" does not exist' (an insert or update) or 'column "c" does not exist'.
        const std::string of = " of relation \"";
        if (const auto at = serverMessage.find(of); at != std::string::npos) {
            const auto end = serverMessage.find('"', at + of.size());
            return "в таблице " + serverMessage.substr(at + of.size(), end - at - of.size()) + " нет поля " + quoted() +
                   ".";
        }
        return "в базе нет поля " + quoted() + ".";
    }
    if (state == "42883") {
        // "function nosuch(integer) does not exist"
        const std::string prefix = "function ";
        if (serverMessage.rfind(prefix, 0) == 0)
            return "в базе нет функции " +
                   serverMessage.substr(prefix.size(), serverMessage.find('(') - prefix.size()) + ".";
        return "в базе нет такой операции для этих значений.";
    }
    if (state == "42702")
        return "поле названо неоднозначно: " + quoted() + ".";
    if (state == "42601" && contains(serverMessage, "at end of input"))
        return "текст запроса не закончен.";
    if (state == "42601" && !quoted().empty())
        return "синтаксическая ошибка в тексте запроса рядом с \"" + quoted() + "\".";
    if (state == "25006")
        return "база данных открыта только для чтения, изменение не сохранено.";
    if (state == "42601")
        return "синтаксическая ошибка в тексте запроса.";
    if (state == "42501")
        return "нет прав на это действие с базой данных.";
    if (state == "22001")
        return "текст длиннее, чем допускает поле.";
    if (state == "22003")
        return "число вне допустимого для поля диапазона.";
    if (state.rfind("22", 0) == 0)
        return "значение не подходит к типу поля (" + serverMessage + ").";
    if (state == "55P03")
        return "запись сейчас изменяет другое рабочее место; повторите действие.";
    if (state == "40001" || state == "40P01")
        return "действие столкнулось с изменением на другом рабочем месте; повторите его.";
    if (state == "57014")
        return "действие прервано.";
    if (state == "53100")
        return "на сервере нет места на диске, изменение не сохранено.";
    if (state.rfind("53", 0) == 0)
        return "серверу не хватает ресурсов (" + serverMessage + ").";
    return "ошибка сервера базы данных (" + (state.empty() ? std::string() : state + ": ") + serverMessage + ").";
}

} // namespace

void PgConnCloser::operator()(PGconn *conn) const noexcept
{
    PQfinish(conn);
}

void PgResultClearer::operator()(PGresult *result) const noexcept
{
    PQclear(result);
}

// ---- the statement ----

PgStatement::PgStatement(PgBackend &backend, const std::string &sql) : m_backend(backend)
{
    if (sql.find('\0') != std::string::npos)
        throw Error(ErrorNumber::ProviderError, "Текст запроса содержит недопустимый символ (NUL).", kSource);
    if (blankStatement(sql))
        throw Error(ErrorNumber::ProviderError, "Пустой текст запроса.", kSource);
    int count = 0;
    m_sql = numberParameters(sql, count);
}

namespace {
[[noreturn]] void raiseStatement(PgBackend &backend, const PGresult *result, const std::string &context)
{
    // The server runs one statement per text and says so in English.
    if (field(result, PG_DIAG_SQLSTATE) == "42601" && contains(field(result, PG_DIAG_MESSAGE_PRIMARY), "multiple commands"))
        throw Error(ErrorNumber::ProviderError, "Текст запроса содержит больше одной команды.", kSource);
    backend.raise(result, context);
}
} // namespace

PgStatement::~PgStatement() = default;

void PgStatement::bind(const std::vector<Value> &params)
{
    for (const Value &v : params)
        if (v.type() == Value::Type::Text && v.toText().find('\0') != std::string::npos)
            throw Error(ErrorNumber::ProviderError, "Значение содержит недопустимый символ (NUL).", kSource);
    m_params = params;
}

bool PgStatement::step()
{
    if (m_ran) {
        if (!m_result)
            return false;
        return ++m_row < PQntuples(m_result.get());
    }
    m_ran = true;
    std::vector<std::string> texts(m_params.size());
    std::vector<const char *> values(m_params.size(), nullptr);
    for (std::size_t i = 0; i < m_params.size(); ++i)
        if (!m_params[i].isNull()) {
            texts[i] = valueText(m_params[i]);
            values[i] = texts[i].c_str();
        }
    // The parameters go as untyped text, so that the server gives each the type of what it is
    // compared with or stored in, as SQLite's affinity does.
    PGconn *conn = m_backend.conn();
    PgResultHandle result(PQexecParams(conn, m_sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                       nullptr, nullptr, 0));
    switch (PQresultStatus(result.get())) {
    case PGRES_TUPLES_OK:
        m_result = std::move(result);
        m_row = 0;
        return PQntuples(m_result.get()) > 0;
    case PGRES_COMMAND_OK: {
        const char *n = PQcmdTuples(result.get());
        m_changes = n && *n ? std::strtoll(n, nullptr, 10) : 0;
        return false;
    }
    default:
        raiseStatement(m_backend, result.get(), "Ошибка выполнения запроса");
    }
}

const PGresult *PgStatement::described() const
{
    if (m_result)
        return m_result.get();
    // Asked before running: preparing describes the result columns (and checks the text).
    if (!m_description) {
        PGconn *conn = m_backend.conn();
        const PgResultHandle prepared(PQprepare(conn, "", m_sql.c_str(), 0, nullptr));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            raiseStatement(m_backend, prepared.get(), "Ошибка в тексте запроса");
        PgResultHandle description(PQdescribePrepared(conn, ""));
        if (PQresultStatus(description.get()) != PGRES_COMMAND_OK)
            raiseStatement(m_backend, description.get(), "Ошибка в тексте запроса");
        m_description = std::move(description);
    }
    return m_description.get();
}

int PgStatement::columnCount() const
{
    return PQnfields(described());
}

ColumnDescription PgStatement::describe(int i) const
{
    const PGresult *r = described();
    const Oid table = PQftable(r, i);
    const int column = PQftablecol(r, i);
    ColumnDescription d;
    if (table != InvalidOid && column > 0)
        d = m_backend.origin(table, column);
    d.name = PQfname(r, i);
    if (d.declaredType.empty()) {
        switch (PQftype(r, i)) {
        case kInt2:
            d.declaredType = "SMALLINT";
            break;
        case kInt4:
            d.declaredType = "INTEGER";
            break;
        case kInt8:
            d.declaredType = "BIGINT";
            break;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            d.declaredType = "DOUBLE";
            break;
        default:
            break;
        }
    }
    return d;
}

Value PgStatement::column(int i) const
{
    const PGresult *r = m_result.get();
    if (!r || m_row < 0 || m_row >= PQntuples(r) || PQgetisnull(r, m_row, i))
        return Value();
    const char *text = PQgetvalue(r, m_row, i);
    const int length = PQgetlength(r, m_row, i);
    switch (PQftype(r, i)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        std::int64_t v = 0;
        std::from_chars(text, text + length, v);
        return Value(v);
    }
    case kFloat4:
    case kFloat8:
    case kNumeric: {
        double v = 0;
        std::from_chars(text, text + length, v);
        return Value(v);
    }
    case kBool:
        return Value(std::int64_t{text[0] == 't' ? 1 : 0});
    default:
        return Value(std::string(text, static_cast<std::size_t>(length)));
    }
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
    PQconninfoOption *options = PQconninfoParse(m_login.connectionString.c_str(), &parseError);
    if (!options) {
        const std::string reason = firstLine(parseError);
        PQfreemem(parseError);
        throw Error(ErrorNumber::InvalidArgument, "Неверная строка подключения к серверу базы данных: " + reason + ".",
                    kSource);
    }
    std::string host, port, dbname, user;
    bool hasPassword = false;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        const std::string key = o->keyword, value = o->val ? o->val : "";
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
    if (user.empty())
        user = m_login.user;
    m_serverName = (host.empty() ? std::string("localhost") : host) + (port.empty() ? "" : ":" + port) +
                   (dbname.empty() ? "" : ", база " + dbname);

    std::string password = m_login.password ? m_login.password() : std::string();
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
    add("dbname", m_login.connectionString.c_str());
    if (!password.empty())
        add("password", password.c_str());
    add("connect_timeout", timeout.c_str());
    add("tcp_user_timeout", userTimeout.c_str());
    add("options", sessionOptions.c_str());
    add("client_encoding", "UTF8");
    add("application_name", "Kerlan");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PgHandle conn(PQconnectdbParams(keys.data(), values.data(), 1));
    sodium_memzero(password.data(), password.size());
    password.clear();
    if (!conn)
        throw Error(ErrorNumber::ProviderError, "Недостаточно памяти для подключения к серверу базы данных.", kSource);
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
    setLogin(PQuser(conn.get()));
    m_conn = std::move(conn);
    m_inTransaction = false;
    if (m_requireTables) {
        checkTables(user);
        run("LISTEN kerlan_register", "Ошибка подписки на изменения реестра");
    }
}

std::string PgBackend::keep(PGnotify *notice)
{
    // The session's own writes notify it too; only other desks' count.
    std::string action = notice->be_pid == PQbackendPID(m_conn.get()) ? std::string() : (notice->extra ? notice->extra : "");
    PQfreemem(notice);
    return action.empty() ? std::string("own") : action;
}

void PgBackend::tellOtherDesks(const std::string &action)
{
    const char *params[] = {action.c_str()};
    const PgResultHandle r(
        PQexecParams(conn(), "SELECT pg_notify('kerlan_register', $1)", 1, nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        raise(r.get(), "Ошибка оповещения других рабочих мест");
}

bool PgBackend::waitForChangesElsewhere(int milliseconds)
{
    if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK || m_inTransaction)
        return false;
    PQconsumeInput(m_conn.get());
    if (!m_pending.empty())
        return true;
    while (PGnotify *n = PQnotifies(m_conn.get()))
        m_pending.push_back(keep(n));
    if (!m_pending.empty())
        return true;
    if (!Platform::waitReadable(PQsocket(m_conn.get()), milliseconds))
        return false;
    PQconsumeInput(m_conn.get());
    while (PGnotify *n = PQnotifies(m_conn.get()))
        m_pending.push_back(keep(n));
    return !m_pending.empty();
}

void PgBackend::takeChangesElsewhere(int &added, int &changed, int &deleted)
{
    // A lost connection tells nothing; the next operation connects again.
    if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK || m_inTransaction)
        return;
    const auto collect = [&] {
        PQconsumeInput(m_conn.get());
        while (PGnotify *n = PQnotifies(m_conn.get()))
            m_pending.push_back(keep(n));
        const int got = static_cast<int>(m_pending.size());
        for (const std::string &action : m_pending) {
            added += action == "add";
            changed += action == "change";
            deleted += action == "delete";
        }
        m_pending.clear();
        return got;
    };
    if (collect() > 0)
        return;
    // One short round trip lets the server hand over what it has queued for this session.
    PQclear(PQexec(m_conn.get(), ""));
    collect();
}

void PgBackend::checkTables(const std::string &user)
{
    // Every Kerlan table must be there and readable and writable by this login; a clear message
    // now is better than a failure at the first window.
    // The register's tables and the log (which desks only add to); the counter is the limit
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
            "(c.relname = 'abitur_log' AND NOT has_table_privilege(current_user, c.oid, 'INSERT')))) "
            "FROM (SELECT (SELECT oid FROM pg_namespace WHERE nspname = 'kerlan') AS oid) n",
        "Ошибка чтения описания базы");
    const auto value = [&r](int column) { return std::string(PQgetvalue(r.get(), 0, column)); };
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
    if (!m_conn || PQstatus(m_conn.get()) == CONNECTION_BAD) {
        m_conn.reset();
        connect();
    }
    return m_conn.get();
}

void PgBackend::raise(const PGresult *result, const std::string &context)
{
    if (m_conn && PQstatus(m_conn.get()) == CONNECTION_BAD)
        throw Error(ErrorNumber::ProviderError,
                    "Связь с сервером базы данных " + m_serverName +
                        " потеряна; действие не выполнено, ничего не записано. Следующее действие подключится заново.",
                    kSource);
    std::string message = field(result, PG_DIAG_MESSAGE_PRIMARY);
    if (message.empty())
        message = firstLine(m_conn ? PQerrorMessage(m_conn.get()) : "");
    throw Error(ErrorNumber::ProviderError, context + ": " + readableMessage(result, message), kSource);
}

PgResultHandle PgBackend::run(const std::string &sql, const std::string &context)
{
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
        m_origins[{tableOid, std::atoi(PQgetvalue(r.get(), row, 0))}] = d;
    }
    return m_origins[key];
}

std::unique_ptr<BackendStatement> PgBackend::prepare(const std::string &sql)
{
    return std::make_unique<PgStatement>(*this, sql);
}

void PgBackend::begin()
{
    run("BEGIN", "Ошибка начала транзакции");
    m_inTransaction = true;
}

void PgBackend::commit()
{
    m_inTransaction = false;
    run("COMMIT", "Ошибка завершения транзакции");
}

void PgBackend::rollback() noexcept
{
    m_inTransaction = false;
    if (m_conn && PQstatus(m_conn.get()) == CONNECTION_OK)
        PQclear(PQexec(m_conn.get(), "ROLLBACK"));
}

std::string PgBackend::tableQuery(const std::string &table)
{
    std::string order;
    for (const auto &key : primaryKey(table))
        order += (order.empty() ? " ORDER BY " : ", ") + quoteIdentifier(key);
    return "SELECT * FROM " + quoteIdentifier(table) + order;
}

bool PgBackend::inTransaction() const
{
    return m_conn && PQtransactionStatus(m_conn.get()) != PQTRANS_IDLE;
}

std::vector<std::string> PgBackend::primaryKey(const std::string &table)
{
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
    return "to_char(clock_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS.MS')";
}

void PgBackend::keysPastHighest(const std::string &table, const std::string &column, std::int64_t atLeast)
{
    const std::string t = quoteIdentifier(table), c = quoteIdentifier(column);
    const std::string floor = std::to_string(atLeast);
    // The literal names the table for pg_get_serial_sequence; the names are the store's own.
    run("SELECT setval(pg_get_serial_sequence('kerlan." + t + "', '" + column + "'), greatest(coalesce(max(" + c +
            "), 0), " + floor + ", 1), greatest(coalesce(max(" + c + "), 0), " + floor + ") > 0) FROM " + t,
        "Ошибка установки счётчика ключей");
}

std::string PgBackend::passwordVerifier(const std::string &role, const std::string &password)
{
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
    return "ctid";
}

// ---- the schema ----

namespace {

void replaceOnce(std::string &text, const std::string &from, const std::string &to, bool all)
{
    auto at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("server schema: \"" + from + "\" not found in the file schema");
    do {
        text.replace(at, from.size(), to);
        at = text.find(from, at + to.size());
    } while (all && at != std::string::npos);
}

std::string utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The store's folding as one translate() call: every letter the store folds, with what it folds to.
// Built from the store's own folding, so both databases compare names alike.
std::string foldFunctionBody()
{
    std::string from, to;
    for (char32_t c = 1; c < 0x2000; ++c) {
        const std::u32string folded = foldForCompare(utf8Of(c));
        if (folded.size() == 1 && folded[0] != c) {
            from += utf8Of(c);
            to += utf8Of(folded[0]);
        }
    }
    return "SELECT translate(t, '" + from + "', '" + to + "')";
}

} // namespace

std::string serverSchemaSql()
{
    std::string tables = schemaSql();
    tables += logTableSql();
    replaceOnce(tables, "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY",
                true);
    replaceOnce(tables, "VARCHAR(255) COLLATE NOCASE", "kerlan.name_text", true);
    // Names: "=", "<>", LIKE and NOT LIKE fold letter case and ё as the store does; in LIKE only
    // "%" is a wildcard. The operators take the domain on both sides, so the server picks them for
    // a name column compared with a literal or a parameter; sorting uses the root Unicode order,
    // which also puts ё with е and capitals with small letters.
    // The limit: once per statement the counter row takes the rows added or deleted; its row lock
    // makes desks adding at the same moment take turns, so the total each sees is exact. The
    // functions run with their owner's rights; desks need none on the counter.
    const std::string limit = std::string(
        "CREATE TABLE kerlan.abitur_count (n integer NOT NULL);\n"
        "INSERT INTO kerlan.abitur_count VALUES (0);\n"
        "CREATE FUNCTION kerlan.abitur_added() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
        "SET search_path = kerlan, pg_temp AS $f$\n"
        "DECLARE total integer;\n"
        "BEGIN\n"
        "  UPDATE abitur_count SET n = n + (SELECT count(*) FROM added) RETURNING n INTO total;\n"
        "  IF total > ") + std::to_string(kMaxApplicants) + " THEN RAISE EXCEPTION '" + kApplicantLimitMessage +
        "'; END IF;\n"
        "  RETURN NULL;\n"
        "END $f$;\n"
        "CREATE FUNCTION kerlan.abitur_removed() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
        "SET search_path = kerlan, pg_temp AS $f$\n"
        "BEGIN\n"
        "  UPDATE abitur_count SET n = n - (SELECT count(*) FROM removed);\n"
        "  RETURN NULL;\n"
        "END $f$;\n"
        "CREATE TRIGGER abitur_added AFTER INSERT ON kerlan.abitur REFERENCING NEW TABLE AS added "
        "FOR EACH STATEMENT EXECUTE FUNCTION kerlan.abitur_added();\n"
        "CREATE TRIGGER abitur_removed AFTER DELETE ON kerlan.abitur REFERENCING OLD TABLE AS removed "
        "FOR EACH STATEMENT EXECUTE FUNCTION kerlan.abitur_removed();\n";
    return "CREATE SCHEMA kerlan;\n"
           "CREATE FUNCTION kerlan.fold(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$" +
           foldFunctionBody() +
           "$f$;\n"
           "CREATE DOMAIN kerlan.name_text AS varchar(255) COLLATE \"und-x-icu\";\n"
           "CREATE FUNCTION kerlan.name_eq(a kerlan.name_text, b kerlan.name_text) RETURNS boolean LANGUAGE sql "
           "IMMUTABLE STRICT PARALLEL SAFE AS $f$SELECT kerlan.fold(a) = kerlan.fold(b)$f$;\n"
           "CREATE FUNCTION kerlan.name_ne(a kerlan.name_text, b kerlan.name_text) RETURNS boolean LANGUAGE sql "
           "IMMUTABLE STRICT PARALLEL SAFE AS $f$SELECT kerlan.fold(a) <> kerlan.fold(b)$f$;\n"
           "CREATE FUNCTION kerlan.name_like(a kerlan.name_text, p kerlan.name_text) RETURNS boolean LANGUAGE sql "
           "IMMUTABLE STRICT PARALLEL SAFE AS $f$SELECT kerlan.fold(a) LIKE "
           "replace(replace(kerlan.fold(p), '\\', '\\\\'), '_', '\\_')$f$;\n"
           "CREATE FUNCTION kerlan.name_not_like(a kerlan.name_text, p kerlan.name_text) RETURNS boolean LANGUAGE sql "
           "IMMUTABLE STRICT PARALLEL SAFE AS $f$SELECT NOT kerlan.name_like(a, p)$f$;\n"
           "CREATE OPERATOR kerlan.= (LEFTARG = kerlan.name_text, RIGHTARG = kerlan.name_text, FUNCTION = "
           "kerlan.name_eq, COMMUTATOR = OPERATOR(kerlan.=), NEGATOR = OPERATOR(kerlan.<>));\n"
           "CREATE OPERATOR kerlan.<> (LEFTARG = kerlan.name_text, RIGHTARG = kerlan.name_text, FUNCTION = "
           "kerlan.name_ne, COMMUTATOR = OPERATOR(kerlan.<>), NEGATOR = OPERATOR(kerlan.=));\n"
           "CREATE OPERATOR kerlan.~~ (LEFTARG = kerlan.name_text, RIGHTARG = kerlan.name_text, FUNCTION = "
           "kerlan.name_like, NEGATOR = OPERATOR(kerlan.!~~));\n"
           "CREATE OPERATOR kerlan.!~~ (LEFTARG = kerlan.name_text, RIGHTARG = kerlan.name_text, FUNCTION = "
           "kerlan.name_not_like, NEGATOR = OPERATOR(kerlan.~~));\n" +
           tables + limit;
}

void createServerDatabase(const ServerLogin &login)
{
    PgBackend backend(login, false);
    Transaction tx(backend);
    const PgResultHandle existing =
        backend.run("SELECT 1 FROM pg_namespace WHERE nspname = 'kerlan'", "Ошибка чтения описания базы");
    if (PQntuples(existing.get()) > 0)
        throw Error(ErrorNumber::ProviderError,
                    "В базе данных " + backend.serverName() + " уже есть таблицы Kerlan; она не изменена.", kSource);
    backend.run(serverSchemaSql(), "Ошибка создания таблиц");
    tx.commit();
}

void executeOnServer(const ServerLogin &login, const std::string &sql)
{
    PgBackend backend(login, false);
    backend.run(sql, "Ошибка выполнения запроса");
}

namespace {
// A text as an SQL literal (for the statements that take no parameters, such as CREATE ROLE).
std::string literal(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}
} // namespace

std::string createServerDatabase(const ServerLogin &admin, const ServerRoles &roles,
                                 const std::function<void(Connection &)> &fill)
{
    Connection connection;
    connection.impl()->openServerForSetUp(admin);
    auto &backend = static_cast<PgBackend &>(connection.impl()->backend());
    std::string group = roles.group;
    connection.inOneTransaction([&] {
        const PgResultHandle existing =
            backend.run("SELECT 1 FROM pg_namespace WHERE nspname = 'kerlan'", "Ошибка чтения описания базы");
        if (PQntuples(existing.get()) > 0)
            throw Error(ErrorNumber::ProviderError,
                        "В базе данных " + backend.serverName() + " уже есть таблицы Kerlan; она не изменена.",
                        kSource);
        backend.run(serverSchemaSql(), "Ошибка создания таблиц");
        const std::string database = PQdb(backend.conn());
        if (group.empty())
            group = database + "_desks";
        const std::string g = quoteIdentifier(group);
        // The desks' group: this database and Kerlan's tables, nothing more.
        std::string grants = "CREATE ROLE " + g + " NOLOGIN;\n"
                             "REVOKE ALL ON DATABASE " + quoteIdentifier(database) + " FROM PUBLIC;\n"
                             "GRANT CONNECT ON DATABASE " + quoteIdentifier(database) + " TO " + g + ";\n"
                             "GRANT USAGE ON SCHEMA kerlan TO " + g + ";\n"
                             "GRANT INSERT ON kerlan.abitur_log TO " + g + ";\n";
        for (const auto &table : schemaTables())
            grants += "GRANT SELECT, INSERT, UPDATE, DELETE ON kerlan." + quoteIdentifier(table.name) + " TO " + g + ";\n";
        backend.run(grants, "Ошибка создания роли рабочих мест");
        if (!roles.login.empty()) {
            std::string verifier = backend.passwordVerifier(roles.login, roles.password);
            backend.run("CREATE ROLE " + quoteIdentifier(roles.login) + " LOGIN PASSWORD " + literal(verifier) +
                            " IN ROLE " + g,
                        "Ошибка создания пользователя");
            sodium_memzero(verifier.data(), verifier.size());
        }
        if (fill)
            fill(connection);
    });
    return group;
}

} // namespace Store
