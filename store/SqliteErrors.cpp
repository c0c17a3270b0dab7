/*
 * Turns a failed SQLite result code into a Store::Error worded in the program's language. Callers
 * normally go through checkSqlite, which lets the success codes pass and hands the rest to
 * raiseSqlite. That function settles damage, a busy database and an unreadable file itself, and
 * leaves other failures to readableMessage, which tries the message's wording first and the result
 * code last. The words come from the connection's latest error, so a failure must be raised before
 * anything else is called on that connection.
 */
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
    // The extended codes are tested before any wording. A RAISE text that happens to begin like a
    // known message thus stays as written, and a moved file is not reported by the switch below as
    // merely read-only.
    if (extendedRc == SQLITE_CONSTRAINT_TRIGGER)
        return message;
    // The file under the open connection was deleted, renamed or replaced by another one.
    if (extendedRc == SQLITE_READONLY_DBMOVED)
        return inRunLanguage("файл базы данных удалён, перемещён или заменён другим, пока программа работала; "
                             "изменение не сохранено. Верните файл на место и откройте программу заново.",
                             "the database file was deleted, moved or replaced while the program was running; the "
                             "change is not saved. Put the file back and open the program again.");
    // What follows the prefix is the name to keep, so each prefix includes its closing space. The
    // name is put between the before and after parts.
    struct Known {
        const char *prefix;
        const char *before, *after;     // Russian
        const char *beforeEn, *afterEn; // English
    };
    // No prefix here begins another, so the order of the rows does not matter. For example,
    // "UNIQUE constraint failed: clients.phone" becomes "another record already has this value
    // (field clients.phone)."
    static const Known known[] = {
        {"UNIQUE constraint failed: ", "такое значение уже есть в другой записи (поле ", ")",
         "another record already has this value (field ", ")"},
        {"PRIMARY KEY constraint failed: ", "такое значение ключа уже есть в другой записи (поле ", ")",
         "another record already has this key (field ", ")"},
        {"NOT NULL constraint failed: ", "поле ", " должно содержать значение", "the field ", " must have a value"},
        {"no such table: ", "в базе нет таблицы ", "", "the database has no table ", ""},
        {"no such column: ", "в базе нет поля ", "", "the database has no field ", ""},
        {"CHECK constraint failed: ", "значение не проходит проверку ", "", "the value fails the check ", ""},
        {"no such function: ", "в базе нет функции ", "", "the database has no function ", ""},
        {"unrecognized token: ", "непонятный знак в тексте запроса: ", "", "an unknown token in the query: ", ""},
        {"ambiguous column name: ", "поле названо неоднозначно: ", "", "an ambiguous field name: ", ""},
    };
    for (const Known &k : known) {
        const std::string prefix = k.prefix;
        // compare clamps the length to the message, so a message shorter than the prefix just
        // fails to match.
        if (message.compare(0, prefix.size(), prefix) == 0)
            return inRunLanguage<std::string>(k.before, k.beforeEn) + message.substr(prefix.size()) +
                   inRunLanguage(k.after, k.afterEn) + ".";
    }
    // "near "X": syntax error" names the place first.
    const std::string nearPrefix = "near ";
    const std::string syntaxSuffix = ": syntax error";
    // The size test demands at least one character between the two parts and keeps the subtraction
    // below from wrapping. For near "FORM": syntax error, 25 characters long, the prefix takes 5
    // and the suffix 14, which leaves the 6 characters of "FORM" with its quotes.
    if (message.size() > nearPrefix.size() + syntaxSuffix.size() &&
        message.compare(0, nearPrefix.size(), nearPrefix) == 0 &&
        message.compare(message.size() - syntaxSuffix.size(), syntaxSuffix.size(), syntaxSuffix) == 0)
        return inRunLanguage<std::string>("синтаксическая ошибка в тексте запроса рядом с ",
                                          "a syntax error in the query near ") +
               message.substr(nearPrefix.size(), message.size() - nearPrefix.size() - syntaxSuffix.size()) + ".";
    // "table T has no column named C" (an insert or update naming a column the table lacks).
    const std::string tablePrefix = "table ", noColumn = " has no column named ";
    // The npos test is needed besides the last one, because npos is greater than any prefix
    // length. In "table clients has no column named fax" the middle part is found at 13, so the
    // table is the 7 characters from 6 and the field is all that follows the middle part.
    if (const auto at = message.find(noColumn);
        message.compare(0, tablePrefix.size(), tablePrefix) == 0 && at != std::string::npos && at > tablePrefix.size())
        return inRunLanguage("в таблице " + message.substr(tablePrefix.size(), at - tablePrefix.size()) + " нет поля " +
                                 message.substr(at + noColumn.size()) + ".",
                             "the table " + message.substr(tablePrefix.size(), at - tablePrefix.size()) +
                                 " has no field " + message.substr(at + noColumn.size()) + ".");
    // This message and the next carry no name to keep, so they are compared whole.
    if (message == "incomplete input")
        return inRunLanguage("текст запроса не закончен.", "the query is incomplete.");
    if (message == "FOREIGN KEY constraint failed")
        return inRunLanguage("запись связана с записями другой таблицы.",
                             "the record is linked to records of another table.");
    // No known wording matched, so the primary code in the low byte decides. SQLITE_IOERR_READ,
    // 266, gives 266 & 0xFF = 10, which is SQLITE_IOERR. Busy, corrupt and not-a-database codes
    // have no case because raiseSqlite answers them before calling here.
    switch (rc & 0xFF) {
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return inRunLanguage("нет прав на это действие с базой данных.", "no right to do this with the database.");
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
        return inRunLanguage("действие прервано.", "the action was interrupted.");
    case SQLITE_NOMEM:
        return inRunLanguage("недостаточно памяти.", "out of memory.");
    // From raiseSqlite this is reached only when the connection has no damage words.
    case SQLITE_READONLY:
        return inRunLanguage("база данных открыта только для чтения, изменение не сохранено.",
                             "the database is open read-only; the change is not saved.");
    case SQLITE_IOERR:
        return inRunLanguage("ошибка чтения или записи файла базы данных.",
                             "an error reading or writing the database file.");
    case SQLITE_FULL:
        return inRunLanguage("на диске нет места, изменение не сохранено.",
                             "no space left on the disk; the change is not saved.");
    case SQLITE_CANTOPEN:
        return inRunLanguage("не удаётся открыть файл базы данных.", "cannot open the database file.");
    case SQLITE_PROTOCOL:
        return inRunLanguage("не удаётся заблокировать файл базы данных.", "cannot lock the database file.");
    case SQLITE_SCHEMA:
        return inRunLanguage("структура базы данных изменилась во время действия; повторите его.",
                             "the database's structure changed during the action; do it again.");
    case SQLITE_TOOBIG:
        return inRunLanguage("значение слишком велико.", "the value is too big.");
    // The constraint messages recognised above have already returned; this covers those with other
    // wording.
    case SQLITE_CONSTRAINT:
        return inRunLanguage("значение нарушает ограничение базы данных.",
                             "the value breaks a constraint of the database.");
    case SQLITE_MISMATCH:
        return inRunLanguage("значение не подходит к типу поля.", "the value does not fit the field's type.");
    case SQLITE_RANGE:
        return inRunLanguage("неверный номер параметра запроса.", "a wrong parameter number in the query.");
    case SQLITE_NOLFS:
        return inRunLanguage("файл базы данных слишком велик для этой системы.",
                             "the database file is too big for this system.");
    case SQLITE_ERROR:
        return inRunLanguage("ошибка в запросе к базе данных.", "an error in the query to the database.");
    // The code is shown unmasked, so an extended code keeps its detail.
    default:
        return inRunLanguage("внутренняя ошибка базы данных (код " + std::to_string(rc) + ").",
                             "an internal error of the database (code " + std::to_string(rc) + ").");
    }
}

bool isBusy(int rc)
{
    // Extended codes hold the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xFF = 5, which is SQLITE_BUSY. A plain comparison would miss it.
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

void raiseSqlite(sqlite3 *db, int rc, const std::string &context, const std::string &damage)
{
    // This comes first so that the user learns why the register refuses changes. Damage words
    // replace only a read-only failure; any other failure on the same connection keeps its own
    // explanation.
    if ((rc & 0xFF) == SQLITE_READONLY && !damage.empty())
        throw Error(ErrorNumber::DatabaseDamaged, damage, kSource);
    // Without a connection there is no stored message, so the general text for the code is used.
    // The copy matters because SQLite may overwrite its own buffer on the next call.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (isBusy(rc))
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("База данных занята другой программой; повторите действие позже (" + context + ").",
                                  "The database is in use by another program; try again later (" + context + ")."),
                    kSource);
    // Context and SQLite's words are both left out here: whichever action ran into it, the trouble
    // is the file itself.
    if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Файл не является базой данных Kerlan или повреждён.",
                                  "The file is not a Kerlan database or is damaged."),
                    kSource);
    // The return code may be only the primary one, so the connection is asked for the extended
    // code, which readableMessage needs to recognise a trigger or a moved file.
    throw Error(ErrorNumber::ProviderError,
                context + ": " + readableMessage(message, rc, db ? sqlite3_extended_errcode(db) : rc), kSource);
}

void checkSqlite(sqlite3 *db, int rc, const std::string &context)
{
    // SQLITE_ROW and SQLITE_DONE are normal results of a step, not failures. No damage words are
    // passed on, so a caller that has them must call raiseSqlite itself, as SqliteStatement::step
    // does.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        raiseSqlite(db, rc, context);
}

void execScript(sqlite3 *db, const std::string &sql)
{
    // sqlite3_exec runs the statements in turn and stops at the first failure; those already run
    // stay in effect unless the caller has a transaction open to roll back. Its error text is not
    // requested, because raiseSqlite reads it from the connection.
    checkSqlite(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr),
                inRunLanguage("Ошибка выполнения запроса", "The query failed"));
}

} // namespace Store
