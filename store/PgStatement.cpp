/*
 * Runs one SQL statement on a PostgreSQL server through libpq and hands out its rows one at a
 * time. The constructor checks the text and numbers its parameter marks, bind() keeps the values,
 * and the first step() sends both. The whole result then stays in the object: later step() calls
 * only move m_row, and column() converts the cell there by the type the server reports. Columns
 * can also be described before the run, by preparing the text. Refused statements pass through
 * raiseStatement(), which words two kinds of syntax error itself and leaves the rest to the
 * backend.
 */
#include "store/Error.h"
#include "store/PgBackend.h"
#include "store/PgMessages.h"

#include <charconv>
#include <cstdlib>
#include <libpq-fe.h>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";

// Type numbers of the server's built-in types (fixed by the server, pg_type.dat).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

// The text after the first run of blanks and ";" and comments is what decides whether a text is
// empty; libpq would run an empty text without complaint.
bool blankStatement(const std::string &sql)
{
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';')
            continue;
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // Jumps to the newline, which the loop's ++i then passes. A comment with no newline
            // runs to the end, so "; -- note" counts as blank.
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
        // A doubled quote needs no case of its own: 'it''s ?' is read as two quoted runs side by
        // side, and the mark stays inside the second. A quote left open takes the rest of the
        // text, and the server judges it.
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
            // "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2", with count 2.
            out += '$' + std::to_string(++count);
        } else {
            out += c;
        }
    }
    return out;
}

// to_chars gives the shortest digits that read back as the same double and always writes a point,
// whatever the program's locale; 64 bytes are more than that form needs.
std::string valueText(const Value &v)
{
    if (v.type() == Value::Type::Real) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        return std::string(buf, r.ptr);
    }
    return v.toText();
}

} // namespace

PgStatement::PgStatement(PgBackend &backend, const std::string &sql) : m_backend(backend)
{
    // libpq takes the query as a C string, so the text would be cut silently at the NUL.
    if (sql.find('\0') != std::string::npos)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Текст запроса содержит недопустимый символ (NUL).",
                                  "The query holds a character that is not allowed (NUL)."),
                    kSource);
    if (blankStatement(sql))
        throw Error(ErrorNumber::ProviderError, inRunLanguage("Пустой текст запроса.", "The query is empty."), kSource);
    int count = 0;
    m_sql = numberParameters(sql, count);
}

namespace {
// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "ё" is two bytes but one
// character. The server's error position counts characters too, so a byte length would not compare
// with it.
std::size_t characters(const std::string &utf8)
{
    std::size_t n = 0;
    for (const char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

[[noreturn]] void raiseStatement(PgBackend &backend, const PGresult *result, const std::string &sql,
                                 const std::string &context)
{
    // Told apart by where the server points (its words follow its language): a syntax error
    // without a place is the refusal of a second command in the text, one past its end a text
    // that stops short.
    if (resultField(result, PG_DIAG_SQLSTATE) == "42601") {
        const std::string position = resultField(result, PG_DIAG_STATEMENT_POSITION);
        if (position.empty() && backend.connected())
            throw Error(ErrorNumber::ProviderError,
                        inRunLanguage("Текст запроса содержит больше одной команды.",
                                      "The query holds more than one statement."),
                        kSource);
        // Positions start at 1: "SELECT 1 +" has 10 characters, and the server points at 11 when
        // it misses the rest. The text compared must be the numbered one, since that is what the
        // server counted in.
        if (!position.empty() && static_cast<std::size_t>(std::atol(position.c_str())) > characters(sql))
            throw Error(ErrorNumber::ProviderError,
                        context + inRunLanguage(": текст запроса не закончен.", ": the query is incomplete."), kSource);
    }
    backend.raise(result, context);
}
} // namespace

PgStatement::~PgStatement() = default;

// Replaces the whole list, and only after every value has passed, so a refusal keeps the earlier
// values. Call it before the first step(), which is where the values are read.
void PgStatement::bind(const std::vector<Value> &params)
{
    for (const Value &v : params)
        if (v.type() == Value::Type::Text && v.toText().find('\0') != std::string::npos)
            throw Error(ErrorNumber::ProviderError,
                        inRunLanguage("Значение содержит недопустимый символ (NUL).",
                                      "The value holds a character that is not allowed (NUL)."),
                        kSource);
    m_params = params;
}

// The returned pointers lead into texts, so the caller keeps texts alive and unchanged until the
// statement has been sent. texts gets its full size first, because growing it later could move the
// strings.
std::vector<const char *> PgStatement::parameters(std::vector<std::string> &texts) const
{
    // The parameters go as untyped text, so that the server gives each the type of what it is
    // compared with or stored in, as SQLite's affinity does.
    texts.assign(m_params.size(), std::string());
    // A Null stays a null pointer, which libpq sends as SQL NULL; an empty text gets a real
    // pointer and stays an empty text.
    std::vector<const char *> values(m_params.size(), nullptr);
    for (std::size_t i = 0; i < m_params.size(); ++i)
        if (!m_params[i].isNull()) {
            texts[i] = valueText(m_params[i]);
            values[i] = texts[i].c_str();
        }
    return values;
}

bool PgStatement::step()
{
    if (m_ran) {
        if (!m_result)
            return false;
        return ++m_row < PQntuples(m_result.get());
    }
    // Set before the statement is sent, so one that fails is not sent again: the next step() finds
    // no result and returns false.
    m_ran = true;
    std::vector<std::string> texts;
    PgResultHandle result = m_backend.execute(m_sql, parameters(texts));
    switch (PQresultStatus(result.get())) {
    case PGRES_TUPLES_OK:
        // Kept even with no rows, since the columns are still described from it.
        m_result = std::move(result);
        m_row = 0;
        return PQntuples(m_result.get()) > 0;
    case PGRES_COMMAND_OK: {
        const char *n = PQcmdTuples(result.get());
        // PQcmdTuples gives "3" after an update of three rows and an empty string for commands
        // that count none, such as CREATE TABLE, which become 0.
        m_changes = n && *n ? std::strtoll(n, nullptr, 10) : 0;
        return false;
    }
    default:
        raiseStatement(m_backend, result.get(), m_sql, inRunLanguage("Ошибка выполнения запроса", "The query failed"));
    }
}

const PGresult *PgStatement::described() const
{
    if (m_result)
        return m_result.get();
    // Asked before running: preparing describes the result columns (and checks the text).
    if (!m_description) {
        PGconn *conn = m_backend.conn();
        // Uses the connection's unnamed prepared statement, which the next unnamed one replaces,
        // so the describe call must follow directly. No parameter types are given; the server
        // infers them.
        const PgResultHandle prepared(PQprepare(conn, "", m_sql.c_str(), 0, nullptr));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            raiseStatement(m_backend, prepared.get(), m_sql,
                           inRunLanguage("Ошибка в тексте запроса", "An error in the query"));
        PgResultHandle description(PQdescribePrepared(conn, ""));
        if (PQresultStatus(description.get()) != PGRES_COMMAND_OK)
            raiseStatement(m_backend, description.get(), m_sql,
                           inRunLanguage("Ошибка в тексте запроса", "An error in the query"));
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
    // A computed column has no table, and system columns have negative numbers; neither is looked
    // up.
    if (table != InvalidOid && column > 0)
        d = m_backend.origin(table, column);
    // Set after the lookup, which overwrites all of d, so an alias given with AS wins.
    d.name = PQfname(r, i);
    // Reached by computed columns: count(*) is an int8 and gets BIGINT. Types not listed leave the
    // declared type empty.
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
    // Before the first row and after the last one the answer is Null, not an error.
    if (!r || m_row < 0 || m_row >= PQntuples(r))
        return Value();
    return resultValue(r, m_row, i);
}

Value resultValue(const PGresult *r, int row, int i)
{
    // Must come first: PQgetvalue returns an empty string for NULL, just as for an empty text.
    if (PQgetisnull(r, row, i))
        return Value();
    const char *text = PQgetvalue(r, row, i);
    const int length = PQgetlength(r, row, i);
    switch (PQftype(r, i)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        std::int64_t v = 0;
        // Cells are read as text: "42" becomes 42. 64 bits also hold the largest unsigned oid,
        // 4294967295.
        std::from_chars(text, text + length, v);
        return Value(v);
    }
    case kFloat4:
    case kFloat8:
    case kNumeric: {
        double v = 0;
        // A numeric with more digits than a double can hold is rounded here.
        std::from_chars(text, text + length, v);
        return Value(v);
    }
    case kBool:
        return Value(std::int64_t{text[0] == 't' ? 1 : 0});
    default:
        // Other types, such as dates, keep the server's text form.
        return Value(std::string(text, static_cast<std::size_t>(length)));
    }
}

} // namespace Store
