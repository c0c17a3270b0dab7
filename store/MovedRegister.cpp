/*
 * Records in an SQLite register file that its data now lives on a server, as a one-row table
 * kerlan_moved holding the server text and the UTC time. Marking takes the register's in-use lock,
 * opens a connection of its own, looks for an earlier mark and only then creates and fills the
 * table. If filling fails, the table is dropped again before the error is raised. Reading works on
 * a connection the caller already has open, while marking and unmarking each open the file by
 * path.
 */
#include "store/MovedRegister.h"

#include "platform/FileLock.h"
#include "store/Error.h"
#include "store/SafetyCopies.h"
#include "store/SqliteBackend.h"
#include "store/SqliteErrors.h"

#include <sqlite3.h>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";

// Opens without SQLITE_OPEN_CREATE, so a wrong path raises an error instead of leaving a new empty
// database there.
SqliteHandle openForMark(const std::string &path)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Wrapped before rc is looked at: SQLite usually hands back a handle even when opening fails,
    // and it must still be closed. The handle also supplies the error text; it is null only when
    // memory ran out, hence the fallback to sqlite3_errstr.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не удалось открыть реестр ", "Cannot open the register ") + path + ": " +
                        (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)),
                    kSource);
    return db;
}
} // namespace

// Gives "server (time UTC)" from the first row. A table without a row counts as not moved, the
// same as no table.
std::string movedToServer(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    // A register never moved has no such table: preparing fails, and that is the answer.
    if (sqlite3_prepare_v2(db, "SELECT server || ' (' || moved_at || ' UTC)' FROM kerlan_moved LIMIT 1", -1, &raw,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return {};
    }
    const std::unique_ptr<sqlite3_stmt, SqliteFinalizer> st(raw);
    if (sqlite3_step(st.get()) != SQLITE_ROW)
        return {};
    // The text belongs to the statement and goes with it; the returned string is copied before st
    // is finalized.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0));
    return text ? text : "";
}

void markMovedToServer(const std::string &databasePath, const std::string &server)
{
    bool heldElsewhere = false;
    // Held until the function returns, so it covers the check, the writing and any undoing.
    const auto alone =
        Platform::FileLock::tryTake(inUseLockPath(databasePath), Platform::FileLock::Kind::Exclusive, &heldElsewhere);
    if (!alone && heldElsewhere)
        throw Error(ErrorNumber::DatabaseBusy,
                    inRunLanguage("Реестр " + databasePath +
                                      " открыт в программе (на этом или на другом компьютере); пока с ним работают, "
                                      "перенести его нельзя. Закройте программу на всех рабочих местах и повторите "
                                      "перенос.",
                                  "The register " + databasePath +
                                      " is open in the program (on this or another computer); it cannot be moved while "
                                      "it is being worked with. Close the program at every desk and move it again."),
                    kSource);
    SqliteHandle db = openForMark(databasePath);
    // Must come before the table is created, so that a second move names the first server and
    // leaves its mark untouched.
    if (const std::string already = movedToServer(db.get()); !already.empty())
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Реестр " + databasePath + " уже перенесён на сервер " + already + ".",
                                  "The register " + databasePath + " was already moved to the server " + already + "."),
                    kSource);
    sqlite3_stmt *raw = nullptr;
    // Stored before the INSERT runs, so a failure below would leave an empty table that makes the
    // next CREATE fail; the failure paths therefore drop it.
    execScript(db.get(), "CREATE TABLE kerlan_moved (server TEXT NOT NULL, moved_at TEXT NOT NULL)");
    if (sqlite3_prepare_v2(db.get(), "INSERT INTO kerlan_moved VALUES (?, strftime('%Y-%m-%d %H:%M', 'now'))", -1, &raw,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        unmarkMovedToServer(databasePath);
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не удалось отметить перенос в реестре " + databasePath,
                                  "Cannot mark the move in the register " + databasePath),
                    kSource);
    }
    const std::unique_ptr<sqlite3_stmt, SqliteFinalizer> st(raw);
    // Parameters count from 1. strftime's 'now' is UTC, which the " UTC" added by movedToServer
    // relies on.
    sqlite3_bind_text(st.get(), 1, server.c_str(), static_cast<int>(server.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        unmarkMovedToServer(databasePath);
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не удалось отметить перенос в реестре " + databasePath,
                                  "Cannot mark the move in the register " + databasePath),
                    kSource);
    }
}

void unmarkMovedToServer(const std::string &databasePath) noexcept
{
    // openForMark can throw, and an exception leaving a noexcept function would end the program.
    try {
        SqliteHandle db = openForMark(databasePath);
        // IF EXISTS lets this run on a file without a mark. The result is not looked at, so a
        // failed drop is as silent as a failed open.
        sqlite3_exec(db.get(), "DROP TABLE IF EXISTS kerlan_moved", nullptr, nullptr, nullptr);
    } catch (...) {
        // The mark stays: the file then opens for reading only, which loses nothing.
    }
}

} // namespace Store
