/*
 * Copies an SQLite register that may be in use into a folder of time-stamped files, lists and
 * thins out those files, and puts one back in place of the register. Both directions write under a
 * temporary name first and rename at the end, so an interrupted run does not leave half a file
 * under a final name. A new copy passes checkRegisterFile before its rename; a restore checks the
 * copy first, then takes the in-use lock, and sets the old database aside before the new one takes
 * its name. Failures are raised as Error, except that pruning passes over files it cannot remove.
 */
#include "store/SafetyCopies.h"

#include "platform/FileLock.h"
#include "store/Error.h"
#include "store/NewFile.h"
#include "store/Schema.h"
#include "store/Utf8Path.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace Store {

namespace {
const char *const kSource = "Kerlan.SafetyCopy";
// writeSafetyCopy builds names from these and isCopyName tests against them: with other values,
// copies already on disk would no longer be listed or pruned.
const std::string kPrefix = "pk_base-";
const std::string kSuffix = ".mdb";

namespace fs = std::filesystem;

// u8string gives UTF-8 on Windows too, where string() would use the code page; its char8_t units
// are copied into plain chars.
std::string utf8(const fs::path &p)
{
    const std::u8string s = p.u8string();
    return {s.begin(), s.end()};
}

struct Closer {
    void operator()(sqlite3 *db) const noexcept { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

// The caller chooses the access by flags; neither use here passes SQLITE_OPEN_CREATE, so a missing
// file is an error and is not made.
Handle openFile(const std::string &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // SQLite usually returns a handle even when opening fails. Owning it before the test closes it
    // on the throw, after its message has been read.
    Handle db(raw);
    if (rc != SQLITE_OK)
        throw Error(ErrorNumber::ProviderError,
                    "Не удалось открыть файл " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)), kSource);
    // A locked database is retried for up to 5 seconds before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(db.get(), 5000);
    return db;
}

std::string stamp(std::time_t when, const char *format)
{
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    // Holds 31 characters and the terminator; the longest format used here gives 15. A longer
    // result would leave the text unspecified, since the return value of strftime is not tested.
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// pk_base-YYYYMMDD-HHMMSS.mdb exactly: temporary and foreign files never count as copies.
bool isCopyName(const std::string &name)
{
    // The length, 8 + 15 + 4 = 27, is tested first, which keeps the indexing in the loop below in
    // range.
    if (name.size() != kPrefix.size() + 15 + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return false;
    for (std::size_t i = 0; i < 15; ++i) {
        const char c = name[kPrefix.size() + i];
        // Position 8 is the hyphen between the eight digits of the date and the six of the time.
        // Only digits are asked for, not a real date.
        if (i == 8 ? c != '-' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

// Compares the files themselves, not the spelling of their paths, so a link to the same file
// matches. A path that does not exist gives false.
bool sameFile(const fs::path &a, const fs::path &b)
{
    std::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// Returns the first column of the first row, or SQLite's message when there is none. Callers
// compare the result with the answer they expect, so a failed query counts as a wrong answer and
// its text can go into their error.
std::string firstRow(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        out = t ? t : "";
    } else {
        out = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return out;
}
} // namespace

std::string safetyCopiesFolder(const std::string &databasePath)
{
    // Two steps up and one down: /k/data/pk_base.mdb gives /k/backup.
    return utf8(utf8Path(databasePath).parent_path().parent_path() / "backup");
}

std::string inUseLockPath(const std::string &databasePath)
{
    return databasePath + ".in-use";
}

std::vector<std::string> safetyCopies(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms do not throw, so a missing folder gives an empty list.
    for (fs::directory_iterator it(utf8Path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = utf8(it->path().filename());
        if (isCopyName(name) && it->is_regular_file(ec))
            names.push_back(name);
    }
    // Sorting through reverse iterators puts the greatest name first. The digits have fixed width,
    // so the order of names is the order of times.
    std::sort(names.rbegin(), names.rend());
    std::vector<std::string> paths;
    for (const std::string &n : names)
        paths.push_back(utf8(utf8Path(folder) / utf8Path(n)));
    return paths;
}

void checkRegisterFile(const std::string &path, CopyCheck check)
{
    std::error_code ec;
    if (!fs::is_regular_file(utf8Path(path), ec))
        throw Error(ErrorNumber::ProviderError, "Не найден файл копии: " + path, kSource);
    Handle db = openFile(path, SQLITE_OPEN_READONLY);
    const std::string verdict =
        firstRow(db.get(), check == CopyCheck::Full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)");
    if (verdict != "ok")
        throw Error(ErrorNumber::ProviderError,
                    "Файл " + path + " повреждён или не является базой данных Kerlan (" + verdict + ").", kSource);
    std::set<std::string> present;
    sqlite3_stmt *st = nullptr;
    // If this cannot be prepared, present stays empty and the loop over the schema raises for its
    // first table.
    if (sqlite3_prepare_v2(db.get(), "SELECT lower(name) FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            present.insert(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const SchemaTable &t : schemaTables()) {
        std::string lower = t.name;
        // Folds ASCII letters only, as SQLite's built-in lower() does, so both sides of the lookup
        // are folded alike.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        if (!present.count(lower))
            throw Error(ErrorNumber::ProviderError,
                        "Файл " + path + " не является реестром Kerlan: в нём нет таблицы " + t.name + ".", kSource);
    }
}

std::string writeSafetyCopy(const std::string &databasePath, const std::string &folder, std::time_t when,
                            CopyCheck check)
{
    const fs::path dir = utf8Path(folder);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Decides instead of the error code above: what matters is that the folder is there, whether
    // or not it was just made.
    if (!fs::is_directory(dir, ec))
        throw Error(ErrorNumber::ProviderError, "Не удалось создать папку страховых копий " + folder, kSource);
    const fs::path target = dir / utf8Path(kPrefix + stamp(when, "%Y%m%d-%H%M%S") + kSuffix);
    // A copy is never written over the database, nor over an earlier copy.
    if (sameFile(target, utf8Path(databasePath)) || sameFile(dir, utf8Path(databasePath).parent_path()))
        throw Error(ErrorNumber::ProviderError,
                    "Страховая копия не пишется в папку самой базы данных: выберите другую папку.", kSource);
    // Names are exact to the second, so two copies within one second would collide, and a rename
    // can replace an existing file silently.
    if (fs::exists(target, ec))
        throw Error(ErrorNumber::ProviderError, "Копия " + utf8(target) + " уже есть; повторите через секунду.", kSource);
    // Lies in the same folder as the target, so the final rename does not cross file systems. The
    // extra ending keeps it out of safetyCopies, and one left by an interrupted run is removed
    // here.
    const fs::path partial = dir / utf8Path(utf8(target.filename()) + ".partial");
    fs::remove(partial, ec);
    try {
        Handle source = openFile(databasePath, SQLITE_OPEN_READONLY);
        // SQLite does not read a file's header until the first query, so opening succeeds even on
        // something that is not a database. A good file answers with digits alone; an error
        // message contains other characters.
        if (firstRow(source.get(), "SELECT count(*) FROM sqlite_master").find_first_not_of("0123456789") !=
            std::string::npos)
            throw Error(ErrorNumber::ProviderError, "Файл " + databasePath + " не является базой данных Kerlan.",
                        kSource);
        {
            // Like the register, the copy gets the mode of any new file of the user, not SQLite's.
            if (!createEmptyFile(partial))
                throw Error(ErrorNumber::ProviderError, "Не удалось создать файл копии " + utf8(partial), kSource);
            // Closed at the end of this block, before the check opens the file again and the
            // rename moves it; Windows would refuse to rename a file held open this way.
            Handle dest = openFile(utf8(partial), SQLITE_OPEN_READWRITE);
            sqlite3_backup *backup = sqlite3_backup_init(dest.get(), "main", source.get(), "main");
            if (!backup)
                throw Error(ErrorNumber::ProviderError,
                            "Не удалось начать копирование: " + std::string(sqlite3_errmsg(dest.get())), kSource);
            // Pages in steps, so that a program writing meanwhile waits a moment at most; a write
            // between steps makes the copy start again and stay consistent.
            int rc;
            // SQLITE_OK means pages remain. Busy and locked are retried after 20 ms without a
            // limit on the number of tries; any other code ends the loop. With 4096-byte pages one
            // step is 1 MiB.
            do {
                rc = sqlite3_backup_step(backup, 256);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(20);
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            // Needed after a failure as well, and before either connection closes; rc keeps the
            // outcome of the last step for the test below.
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                throw Error(ErrorNumber::ProviderError,
                            "Копирование базы прервано: " + std::string(sqlite3_errstr(rc)), kSource);
        }
        checkRegisterFile(utf8(partial), check);
        fs::rename(partial, target, ec);
        if (ec)
            throw Error(ErrorNumber::ProviderError, "Не удалось записать копию " + utf8(target) + ": " + ec.message(),
                        kSource);
    } catch (...) {
        // Uses the error_code form so that a failed removal does not replace the exception being
        // passed on.
        fs::remove(partial, ec);
        throw;
    }
    return utf8(target);
}

void pruneSafetyCopies(const std::string &folder, std::size_t keep)
{
    const std::vector<std::string> copies = safetyCopies(folder);
    std::error_code ec;
    // The list is newest first, so the oldest start at index keep: with 16 copies and keep 14,
    // indexes 14 and 15 go. With keep 0 the folder is emptied of copies.
    for (std::size_t i = keep; i < copies.size(); ++i)
        fs::remove(utf8Path(copies[i]), ec);
}

std::string dailySafetyCopy(const std::string &databasePath, std::time_t now, std::size_t keep)
{
    const std::string folder = safetyCopiesFolder(databasePath);
    // The closing hyphen ends the date part, so any copy of the day matches, whatever its time and
    // whoever asked for it.
    const std::string today = kPrefix + stamp(now, "%Y%m%d") + "-";
    for (const std::string &copy : safetyCopies(folder))
        if (utf8(utf8Path(copy).filename()).compare(0, today.size(), today) == 0)
            return {};
    const std::string written = writeSafetyCopy(databasePath, folder, now, CopyCheck::Quick);
    // Comes after the write, which throws on failure, so old copies are not removed unless a new
    // one exists.
    pruneSafetyCopies(folder, keep);
    return written;
}

std::string restoreSafetyCopy(const std::string &copyPath, const std::string &databasePath, std::time_t when)
{
    const fs::path database = utf8Path(databasePath);
    if (sameFile(utf8Path(copyPath), database))
        throw Error(ErrorNumber::ProviderError, "Копия и база данных — один и тот же файл: " + copyPath, kSource);
    checkRegisterFile(copyPath);
    std::error_code ec;
    // The lock file lies beside the database, so the folder has to exist before the lock is taken.
    fs::create_directories(database.parent_path(), ec);
    // Held in a local until the function returns, so that it spans the copying and both renames.
    const auto lock = Platform::FileLock::tryTake(inUseLockPath(databasePath), Platform::FileLock::Kind::Exclusive);
    if (!lock)
        throw Error(ErrorNumber::ProviderError,
                    "Реестр " + databasePath +
                        " сейчас открыт программой (Kerlan или справочником регионов). Закройте её и повторите "
                        "восстановление.",
                    kSource);
    // Placed beside the database, so the lengthy copying is over before the register is touched
    // and only renames within one folder remain.
    const fs::path incoming = utf8Path(databasePath + ".restoring");
    fs::remove(incoming, ec);
    // The restored register keeps the mode of the one it replaces (the committee's group may write
    // it, whoever restores it); in a folder without one, the mode of any new file of the user. The
    // copy's own mode is not the register's.
    const bool replacing = fs::exists(database, ec);
    fs::perms mode = replacing ? fs::status(database, ec).permissions() : fs::perms::unknown;
    // The empty file is made just to learn the mode a new file gets; this is why the copying below
    // has to overwrite.
    if (!replacing && createEmptyFile(incoming))
        mode = fs::status(incoming, ec).permissions();
    fs::copy_file(utf8Path(copyPath), incoming, fs::copy_options::overwrite_existing, ec);
    if (!ec && mode != fs::perms::unknown)
        fs::permissions(incoming, mode, ec);
    if (ec) {
        fs::remove(incoming, ec);
        throw Error(ErrorNumber::ProviderError, "Не удалось скопировать " + copyPath + ": " + ec.message(), kSource);
    }
    std::string kept;
    if (replacing) {
        kept = databasePath + ".before-restore-" + stamp(when, "%Y%m%d-%H%M%S");
        // If this fails, the register is still under its own name and only the incoming file has
        // to be removed.
        fs::rename(database, utf8Path(kept), ec);
        if (ec) {
            fs::remove(incoming, ec);
            throw Error(ErrorNumber::ProviderError, "Не удалось отложить прежнюю базу " + databasePath, kSource);
        }
        // A journal left by the replaced file belongs to it, not to the copy: beside the copy it
        // would be played back into it.
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            // They take the same suffix after the kept name, which is where SQLite looks for them
            // if the set-aside database is opened.
            const fs::path leftover = utf8Path(databasePath + suffix);
            if (fs::exists(leftover, ec))
                fs::rename(leftover, utf8Path(kept + suffix), ec);
        }
    }
    fs::rename(incoming, database, ec);
    if (ec)
        throw Error(ErrorNumber::ProviderError,
                    "Не удалось поставить копию на место базы: " + ec.message() + ". Прежняя база сохранена как " +
                        kept,
                    kSource);
    return kept;
}

} // namespace Store
