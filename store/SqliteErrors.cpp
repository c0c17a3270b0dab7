#include "store/SqliteErrors.h"

#include "store/Error.h"

#include <sqlite3.h>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";
} // namespace

// SQLite speaks English; its messages reach the user, so each is given in the program's
// language. The messages that name a table, a column or a piece of query text keep that name;
// any other message is described by its result code. A trigger's RAISE text is the database's
// own and is kept as written.
std::string readableMessage(const std::string &message, int rc, int extendedRc)
{
    if (extendedRc == SQLITE_CONSTRAINT_TRIGGER)
        return message;
    // The file under the open connection was deleted, renamed or replaced by another one.
    if (extendedRc == SQLITE_READONLY_DBMOVED)
        return "файл базы данных удалён, перемещён или заменён другим, пока программа работала; изменение не "
               "сохранено. Верните файл на место и откройте программу заново.";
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
    if (message.size() > nearPrefix.size() + syntaxSuffix.size() &&
        message.compare(0, nearPrefix.size(), nearPrefix) == 0 &&
        message.compare(message.size() - syntaxSuffix.size(), syntaxSuffix.size(), syntaxSuffix) == 0)
        return "синтаксическая ошибка в тексте запроса рядом с " +
               message.substr(nearPrefix.size(), message.size() - nearPrefix.size() - syntaxSuffix.size()) + ".";
    // "table T has no column named C" (an insert or update naming a column the table lacks).
    const std::string tablePrefix = "table ", noColumn = " has no column named ";
    if (const auto at = message.find(noColumn);
        message.compare(0, tablePrefix.size(), tablePrefix) == 0 && at != std::string::npos && at > tablePrefix.size())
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

void raiseSqlite(sqlite3 *db, int rc, const std::string &context, const std::string &damage)
{
    if ((rc & 0xFF) == SQLITE_READONLY && !damage.empty())
        throw Error(ErrorNumber::DatabaseDamaged, damage, kSource);
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (isBusy(rc))
        throw Error(ErrorNumber::ProviderError,
                    "База данных занята другой программой; повторите действие позже (" + context + ").", kSource);
    if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT)
        throw Error(ErrorNumber::ProviderError, "Файл не является базой данных Kerlan или повреждён.", kSource);
    throw Error(ErrorNumber::ProviderError,
                context + ": " + readableMessage(message, rc, db ? sqlite3_extended_errcode(db) : rc), kSource);
}

void checkSqlite(sqlite3 *db, int rc, const std::string &context)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        raiseSqlite(db, rc, context);
}

void execScript(sqlite3 *db, const std::string &sql)
{
    checkSqlite(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), "Ошибка выполнения запроса");
}

} // namespace Store
