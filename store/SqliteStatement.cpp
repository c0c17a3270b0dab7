/*
 * Runs one SQL statement on an open SQLite connection and reads its rows. The constructor compiles
 * the text and refuses anything but exactly one statement; values are then bound, and each step
 * either yields a row, whose columns can be read until the next step, or ends the run and records
 * the change count. Failures leave as Store::Error through the helpers of SqliteErrors, and the
 * handles are released by their owners.
 */
#include "store/Error.h"
#include "store/RowStore.h"
#include "store/SqliteBackend.h"
#include "store/SqliteErrors.h"

#include <sqlite3.h>
#include <string_view>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";
} // namespace

void SqliteCloser::operator()(sqlite3 *db) const noexcept
{
    // If statements are still open, sqlite3_close_v2 puts off the closing until the last of them
    // is finalized, so the owners may go in either order.
    sqlite3_close_v2(db);
}

void SqliteFinalizer::operator()(sqlite3_stmt *statement) const noexcept
{
    // The result is ignored: it only repeats a failure of the last step, which step() has already
    // raised.
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(sqlite3 *db, const std::string &sql, const std::string *damage)
    : m_db(db), m_damage(damage)
{
    // SQLite stops reading at a NUL, so whatever followed it would silently not be run.
    if (sql.find('\0') != std::string::npos)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Текст запроса содержит недопустимый символ (NUL).",
                                  "The query holds a character that is not allowed (NUL)."),
                    kSource);
    const char *tail = nullptr;
    sqlite3_stmt *raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
    // The owner takes the handle before the check, so that every throw below finalizes it.
    m_stmt.reset(raw);
    checkSqlite(db, rc, inRunLanguage("Ошибка в тексте запроса", "An error in the query"));
    // One statement per text: whatever follows the first statement may hold blanks, ";" and
    // comments, but nothing that SQLite would read as a further statement.
    const char *const end = sql.c_str() + sql.size();
    // Each pass compiles the rest without running it. After "SELECT 1; ;" the rest yields no
    // statement and is accepted; after "SELECT 1; DELETE FROM t" it yields one and the text is
    // refused. A rest that does not compile is refused too.
    while (tail && tail < end) {
        sqlite3_stmt *nextRaw = nullptr;
        const char *rest = nullptr;
        const int nextRc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &nextRaw, &rest);
        const SqliteStatementHandle next(nextRaw);
        if (nextRc != SQLITE_OK || next)
            throw Error(ErrorNumber::ProviderError,
                        inRunLanguage("Текст запроса содержит больше одной команды.",
                                      "The query holds more than one statement."),
                        kSource);
        // Without progress the loop would compile the same rest for ever.
        if (!rest || rest <= tail)
            break;
        tail = rest;
    }
    // Blanks or comments alone compile without error but give no statement.
    if (!m_stmt)
        throw Error(ErrorNumber::ProviderError, inRunLanguage("Пустой текст запроса.", "The query is empty."), kSource);
}

void SqliteStatement::bind(const std::vector<Value> &params)
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1. A value beyond the last parameter fails with
        // SQLITE_RANGE, while a parameter left without a value counts as NULL.
        const int n = static_cast<int>(i + 1);
        const Value &v = params[i];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Value::Type::Null:
            rc = sqlite3_bind_null(m_stmt.get(), n);
            break;
        case Value::Type::Integer:
            rc = sqlite3_bind_int64(m_stmt.get(), n, v.toInt64());
            break;
        case Value::Type::Real:
            rc = sqlite3_bind_double(m_stmt.get(), n, v.toDouble());
            break;
        case Value::Type::Text: {
            const std::string t = v.toText();
            // SQLITE_TRANSIENT makes SQLite copy the text, since t is gone at the end of this
            // case, long before the step.
            rc = sqlite3_bind_text(m_stmt.get(), n, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        checkSqlite(m_db, rc, inRunLanguage("Ошибка параметра запроса", "A query parameter failed"));
    }
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        // The count belongs to the connection, not to the statement, so it is kept now, before
        // another statement can replace it.
        m_changes = sqlite3_changes64(m_db);
        return false;
    }
    // A change on a damaged register is refused here, when it runs, so this is where the damage
    // words are handed over.
    raiseSqlite(m_db, rc, inRunLanguage("Ошибка выполнения запроса", "The query failed"),
                m_damage ? *m_damage : std::string());
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt.get());
}

ColumnDescription SqliteStatement::describe(int i) const
{
    // SQLite returns null for the table, origin and type of a computed column such as count(*);
    // these become empty strings.
    auto text = [](const char *s) { return s ? std::string(s) : std::string(); };
    return {text(sqlite3_column_name(m_stmt.get(), i)), text(sqlite3_column_table_name(m_stmt.get(), i)),
            text(sqlite3_column_origin_name(m_stmt.get(), i)), text(sqlite3_column_decltype(m_stmt.get(), i))};
}

Value SqliteStatement::column(int i) const
{
    sqlite3_stmt *st = m_stmt.get();
    // The type is asked before the value is read, because a converting read may leave it
    // undefined.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return Value();
    default: {
        // Blobs come here as well as text. The text must be fetched before its length: the fetch
        // may convert the value, and the length then counts the converted bytes.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        return Value(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
    }
    }
}

void SqliteStatement::appendColumn(int i, RowStore &rows) const
{
    sqlite3_stmt *st = m_stmt.get();
    // The cases mirror those of column() and must change together with them; here the value goes
    // straight into the rows without a Value in between.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        rows.appendInteger(static_cast<std::int64_t>(sqlite3_column_int64(st, i)));
        break;
    case SQLITE_FLOAT:
        rows.appendReal(sqlite3_column_double(st, i));
        break;
    case SQLITE_NULL:
        rows.appendNull();
        break;
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        // The view points into SQLite's own buffer, which holds only until the next step or
        // conversion.
        rows.appendText(text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
                             : std::string_view());
    }
    }
}

} // namespace Store
