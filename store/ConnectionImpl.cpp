#include "store/ConnectionImpl.h"

#include "store/Error.h"
#include "store/Utf8Path.h"
#include "store/TextFold.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";

// SQLite speaks English; its messages reach the user, so each is given in the program's
// language. The messages that name a table, a column or a piece of query text keep that name;
// any other message is described by its result code. A trigger's RAISE text is the database's
// own and is kept as written.
std::string readableMessage(const std::string &message, int rc, int extendedRc)
{
    if (extendedRc == SQLITE_CONSTRAINT_TRIGGER)
        return message;
    struct Known {
        const char *prefix;
        const char *before;
        const char *after;
    };
    static const Known known[] = {
        {"UNIQUE constraint failed: ", "такое значение уже есть в другой записи (поле ", ")"},
        {"PRIMARY KEY constraint failed: ", "такое значение ключа уже есть в другой записи (поле ", ")"},
        {"NOT NULL constraint failed: ", "поле ", " должно содержать значение"},
        {"no such table: ", "в базе нет таблицы ", ""},
        {"no such column: ", "в базе нет поля ", ""},
        {"CHECK constraint failed: ", "значение не проходит проверку ", ""},
        {"no such function: ", "в базе нет функции ", ""},
        {"unrecognized token: ", "непонятный знак в тексте запроса: ", ""},
        {"ambiguous column name: ", "поле названо неоднозначно: ", ""},
    };
    for (const Known &k : known) {
        const std::string prefix = k.prefix;
        if (message.compare(0, prefix.size(), prefix) == 0)
            return k.before + message.substr(prefix.size()) + k.after + ".";
    }
    // "near "X": syntax error" names the place first.
    const std::string nearPrefix = "near ";
    const std::string syntaxSuffix = ": syntax error";
    if (message.size() > nearPrefix.size() + syntaxSuffix.size() && message.compare(0, nearPrefix.size(), nearPrefix) == 0 &&
        message.compare(message.size() - syntaxSuffix.size(), syntaxSuffix.size(), syntaxSuffix) == 0)
        return "синтаксическая ошибка в тексте запроса рядом с " +
               message.substr(nearPrefix.size(), message.size() - nearPrefix.size() - syntaxSuffix.size()) + ".";
    // "table T has no column named C" (an insert or update naming a column the table lacks).
    const std::string tablePrefix = "table ", noColumn = " has no column named ";
    if (const auto at = message.find(noColumn); message.compare(0, tablePrefix.size(), tablePrefix) == 0 &&
                                               at != std::string::npos && at > tablePrefix.size())
        return "в таблице " + message.substr(tablePrefix.size(), at - tablePrefix.size()) + " нет поля " +
               message.substr(at + noColumn.size()) + ".";
    if (message == "incomplete input")
        return "текст запроса не закончен.";
    if (message == "FOREIGN KEY constraint failed")
        return "запись связана с записями другой таблицы.";
    switch (rc & 0xFF) {
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "нет прав на это действие с базой данных.";
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
        return "действие прервано.";
    case SQLITE_NOMEM:
        return "недостаточно памяти.";
    case SQLITE_READONLY:
        return "база данных открыта только для чтения, изменение не сохранено.";
    case SQLITE_IOERR:
        return "ошибка чтения или записи файла базы данных.";
    case SQLITE_FULL:
        return "на диске нет места, изменение не сохранено.";
    case SQLITE_CANTOPEN:
        return "не удаётся открыть файл базы данных.";
    case SQLITE_PROTOCOL:
        return "не удаётся заблокировать файл базы данных.";
    case SQLITE_SCHEMA:
        return "структура базы данных изменилась во время действия; повторите его.";
    case SQLITE_TOOBIG:
        return "значение слишком велико.";
    case SQLITE_CONSTRAINT:
        return "значение нарушает ограничение базы данных.";
    case SQLITE_MISMATCH:
        return "значение не подходит к типу поля.";
    case SQLITE_RANGE:
        return "неверный номер параметра запроса.";
    case SQLITE_NOLFS:
        return "файл базы данных слишком велик для этой системы.";
    case SQLITE_ERROR:
        return "ошибка в запросе к базе данных.";
    default:
        return "внутренняя ошибка базы данных (код " + std::to_string(rc) + ").";
    }
}

bool isBusy(int rc)
{
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}
} // namespace

[[noreturn]] void raiseSqlite(sqlite3 *db, int rc, const std::string &context)
{
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (isBusy(rc))
        throw Error(ErrorNumber::ProviderError,
                    "База данных занята другой программой; повторите действие позже (" + context + ").", kSource);
    if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT)
        throw Error(ErrorNumber::ProviderError, "Файл не является базой данных Kerlan или повреждён.", kSource);
    throw Error(ErrorNumber::ProviderError, context + ": " + readableMessage(message, rc, db ? sqlite3_extended_errcode(db) : rc),
                kSource);
}

void check(sqlite3 *db, int rc, const std::string &context)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        raiseSqlite(db, rc, context);
}

void execSimple(sqlite3 *db, const std::string &sql)
{
    check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), "Ошибка выполнения запроса");
}

Statement::Statement(sqlite3 *db, const std::string &sql) : m_db(db)
{
    // SQLite stops reading at a NUL, so whatever followed it would silently not be run.
    if (sql.find('\0') != std::string::npos)
        throw Error(ErrorNumber::ProviderError, "Текст запроса содержит недопустимый символ (NUL).", kSource);
    const char *tail = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, &tail),
          "Ошибка в тексте запроса");
    // One statement per text: whatever follows the first statement may hold blanks, ";" and
    // comments, but nothing that SQLite would read as a further statement.
    const char *const end = sql.c_str() + sql.size();
    while (tail && tail < end) {
        sqlite3_stmt *next = nullptr;
        const char *rest = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &rest);
        sqlite3_finalize(next);
        if (rc != SQLITE_OK || next) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw Error(ErrorNumber::ProviderError, "Текст запроса содержит больше одной команды.", kSource);
        }
        if (!rest || rest <= tail)
            break;
        tail = rest;
    }
    if (!m_stmt)
        throw Error(ErrorNumber::ProviderError, "Пустой текст запроса.", kSource);
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

void Statement::bind(const std::vector<Value> &params)
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        const Value &v = params[i];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Value::Type::Null:
            rc = sqlite3_bind_null(m_stmt, n);
            break;
        case Value::Type::Integer:
            rc = sqlite3_bind_int64(m_stmt, n, v.toInt64());
            break;
        case Value::Type::Real:
            rc = sqlite3_bind_double(m_stmt, n, v.toDouble());
            break;
        case Value::Type::Text: {
            const std::string t = v.toText();
            rc = sqlite3_bind_text(m_stmt, n, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        check(m_db, rc, "Ошибка параметра запроса");
    }
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    raiseSqlite(m_db, rc, "Ошибка выполнения запроса");
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

Value Statement::column(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
        return Value();
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
        return Value(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i))));
    }
    }
}

Transaction::Transaction(sqlite3 *db) : m_db(db)
{
    execSimple(db, "BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (!m_done)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    execSimple(m_db, "COMMIT");
    m_done = true;
}

ConnectionImpl::~ConnectionImpl()
{
    close();
}

sqlite3 *ConnectionImpl::db() const
{
    if (!m_db)
        throw Error(ErrorNumber::ConnectionClosed,
                    "Подключение к базе данных закрыто или недействительно.", kSource);
    return m_db;
}

void ConnectionImpl::openFile(const std::string &path)
{
    // Look at the file before SQLite does, so that a missing or foreign file gets a clear message
    // and is never touched.
    std::error_code ec;
    const auto status = std::filesystem::status(utf8Path(path), ec);
    if (!std::filesystem::exists(status))
        throw Error(ErrorNumber::ProviderError, "Не найден файл базы данных: " + path, kSource);
    if (std::filesystem::is_directory(status))
        throw Error(ErrorNumber::ProviderError, "На месте файла базы данных находится папка: " + path, kSource);
    std::ifstream in(utf8Path(path), std::ios::binary);
    if (!in)
        throw Error(ErrorNumber::ProviderError, "Нет доступа на чтение к файлу базы данных: " + path, kSource);
    char header[32] = {};
    in.read(header, sizeof header);
    const std::streamsize got = in.gcount();
    in.close();
    if (got >= 19 && (std::memcmp(header + 4, "Standard Jet DB", 15) == 0 ||
                      std::memcmp(header + 4, "Standard ACE DB", 15) == 0))
        throw Error(ErrorNumber::ProviderError,
                    "Файл " + path + " записан в старом формате Microsoft Jet (Access). "
                    "Программа работает с базой SQLite: перенесите данные в новый файл базы.",
                    kSource);
    if (got < 16 || std::memcmp(header, "SQLite format 3", 16) != 0)
        throw Error(ErrorNumber::ProviderError, "Файл " + path + " не является базой данных Kerlan.", kSource);

    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw Error(ErrorNumber::ProviderError, "Не удалось открыть базу данных " + path + ": " + message, kSource);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 500);
    try {
        registerTextFunctions(db);
        // Reading the schema proves the file is a readable database and not locked by another program.
        Statement probe(db, "SELECT count(*) FROM sqlite_master");
        probe.step();
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    close();
    m_db = db;
}

void ConnectionImpl::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

namespace {

std::string_view argText(sqlite3_value *v)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void deletePattern(void *p)
{
    delete static_cast<LikePattern *>(p);
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // like(pattern, text[, escape]); no escape character is supported: "%" is always the wildcard.
    (void)argc;
    // A constant pattern (a literal or a bound parameter) is folded once per statement and kept
    // with it as SQLite's auxiliary data; the text is read in place.
    if (const auto *kept = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, kept->matches(argText(argv[1])) ? 1 : 0);
        return;
    }
    auto pattern = std::make_unique<LikePattern>(argText(argv[0]));
    sqlite3_result_int(ctx, pattern->matches(argText(argv[1])) ? 1 : 0);
    // SQLite may free the data at once (a pattern that is not constant), so it is not used after this.
    sqlite3_set_auxdata(ctx, 0, pattern.release(), deletePattern);
}

int nocaseCollation(void *, int n1, const void *s1, int n2, const void *s2)
{
    return compareFolded({static_cast<const char *>(s1), static_cast<std::size_t>(n1)},
                         {static_cast<const char *>(s2), static_cast<std::size_t>(n2)});
}

} // namespace

void registerTextFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(db, sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr),
          "Ошибка настройки базы");
    check(db, sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr),
          "Ошибка настройки базы");
    check(db, sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCollation),
          "Ошибка настройки базы");
}

} // namespace Store
