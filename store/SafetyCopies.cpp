#include "store/SafetyCopies.h"

#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "store/Error.h"
#include "store/NewFile.h"
#include "store/Schema.h"
#include "store/SqliteBackend.h"
#include "store/SqliteErrors.h"
#include "store/Utf8Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>

namespace Store {

namespace {
const char *const kSource = "Kerlan.SafetyCopy";
const std::string kPrefix = "pk_base-";
const std::string kSuffix = ".mdb";
const std::string kByHand = "-manual";
const std::string kPartial = ".partial";
// Held shared by every copy while it writes; whoever gets it exclusive knows that no copy is being
// written into the folder, so any .partial there was left by a copy that was killed.
const char *const kWritingLock = "copies.lock";

namespace fs = std::filesystem;

// u8string gives UTF-8 on Windows too, where string() would use the code page; its char8_t units
// are copied into plain chars.
std::string utf8(const fs::path &p)
{
    const std::u8string s = p.u8string();
    return {s.begin(), s.end()};
}

// How long a copy waits for a save of the program to end before it gives up on the register as
// busy: a save takes well under a second, a copy may wait longer than a click would.
constexpr int kCopyBusyTimeoutMs = 5000;

SqliteHandle openFile(const std::string &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage<std::string>("Не удалось открыть файл ", "Cannot open the file ") + path + ": " +
                        (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)),
                    kSource);
    sqlite3_busy_timeout(db.get(), kCopyBusyTimeoutMs);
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

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// pk_base-YYYYMMDD-HHMMSS.mdb (daily) or pk_base-YYYYMMDD-HHMMSS-manual.mdb (by hand) exactly:
// temporary and foreign files never count as copies.
bool isCopyName(const std::string &name, CopyKind kind)
{
    const std::string end = (kind == CopyKind::ByHand ? kByHand : std::string()) + kSuffix;
    if (name.size() != kPrefix.size() + 15 + end.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
        !endsWith(name, end))
        return false;
    for (std::size_t i = 0; i < 15; ++i) {
        const char c = name[kPrefix.size() + i];
        if (i == 8 ? c != '-' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

bool isCopyName(const std::string &name)
{
    return isCopyName(name, CopyKind::Daily) || isCopyName(name, CopyKind::ByHand);
}

// The copies of one kind (or of both), newest first.
std::vector<std::string> copiesIn(const std::string &folder, const std::function<bool(const std::string &)> &named)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(utf8Path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = utf8(it->path().filename());
        if (named(name) && it->is_regular_file(ec))
            names.push_back(name);
    }
    // The time stamp follows the common prefix, so the names sort by time.
    std::sort(names.rbegin(), names.rend(), [](const std::string &a, const std::string &b) {
        return a.compare(0, kPrefix.size() + 15, b, 0, kPrefix.size() + 15) < 0;
    });
    std::vector<std::string> paths;
    for (const std::string &n : names)
        paths.push_back(utf8(utf8Path(folder) / utf8Path(n)));
    return paths;
}

// A folder named with who owns it and who may write it, for a message.
std::string folderWords(const fs::path &folder)
{
    const std::string words = Platform::accessWords(utf8(folder));
    return utf8(folder) + (words.empty() ? std::string() : " (" + words + ")");
}

[[noreturn]] void cannotWrite(const std::string &what, const fs::path &folder, const std::error_code &why)
{
    throw Error(ErrorNumber::ProviderError,
                what + ": " + Platform::fileErrorWords(why) + inRunLanguage(" в папке ", " in the folder ") +
                    folderWords(folder) + ".",
                kSource);
}

[[noreturn]] void busy(const std::string &databasePath)
{
    throw Error(ErrorNumber::ProviderError,
                inRunLanguage("База данных " + databasePath + " занята другой программой; повторите действие позже.",
                              "The database " + databasePath + " is in use by another program; try again later."),
                kSource);
}

// Compares the files themselves, not the spelling of their paths, so a link to the same file
// matches. A path that does not exist gives false.
bool sameFile(const fs::path &a, const fs::path &b)
{
    std::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

std::string firstRow(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const SqliteStatementHandle st(raw);
    if (rc == SQLITE_OK && sqlite3_step(st.get()) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0));
        return t ? t : "";
    }
    return sqlite3_errmsg(db);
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
    return copiesIn(folder, [](const std::string &name) { return isCopyName(name); });
}

void checkRegisterFile(const std::string &path, CopyCheck check)
{
    std::error_code ec;
    if (!fs::is_regular_file(utf8Path(path), ec))
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не найден файл копии: " + path, "The copy file is not found: " + path), kSource);
    SqliteHandle db = openFile(path, SQLITE_OPEN_READONLY);
    const std::string verdict =
        firstRow(db.get(), check == CopyCheck::Full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)");
    if (verdict != "ok")
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Файл " + path + " повреждён или не является базой данных Kerlan (" + verdict + ").",
                                  "The file " + path + " is damaged or is not a Kerlan database (" + verdict + ")."),
                    kSource);
    std::set<std::string> present;
    sqlite3_stmt *raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(db.get(), "SELECT lower(name) FROM sqlite_master WHERE type = 'table'", -1, &raw, nullptr);
    const SqliteStatementHandle st(raw);
    if (rc == SQLITE_OK)
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            present.insert(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
    for (const SchemaTable &t : schemaTables()) {
        std::string lower = t.name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        if (!present.count(lower))
            throw Error(
                ErrorNumber::ProviderError,
                inRunLanguage("Файл " + path + " не является реестром Kerlan: в нём нет таблицы " + t.name + ".",
                              "The file " + path + " is not a Kerlan register: it has no table " + t.name + "."),
                kSource);
    }
}

namespace {
// Removes the .partial files of folder that no running copy is writing. A copy killed while it
// wrote leaves its .partial behind; pruning never sees it, as it carries no copy's name.
void removeLeftoverPartials(const fs::path &dir)
{
    const auto noneWriting = Platform::FileLock::tryTake(utf8(dir / kWritingLock), Platform::FileLock::Kind::Exclusive);
    if (!noneWriting)
        return;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (endsWith(utf8(it->path().filename()), kPartial)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
}

} // namespace

std::string writeSafetyCopy(const std::string &databasePath, const std::string &folder, std::time_t when,
                            CopyCheck check, CopyKind kind)
{
    const fs::path dir = utf8Path(folder);
    std::error_code ec;
    if (const std::error_code made = Platform::makeFolderLikeItsParent(folder); made || !fs::is_directory(dir, ec))
        cannotWrite(inRunLanguage("Не удалось создать папку страховых копий " + folder,
                                  "Cannot create the folder of safety copies " + folder),
                    dir.parent_path(), made ? made : std::make_error_code(std::errc::not_a_directory));
    const fs::path target = dir / utf8Path(kPrefix + stamp(when, "%Y%m%d-%H%M%S") +
                                           (kind == CopyKind::ByHand ? kByHand : std::string()) + kSuffix);
    // A copy is never written over the database, nor over an earlier copy.
    if (sameFile(target, utf8Path(databasePath)) || sameFile(dir, utf8Path(databasePath).parent_path()))
        throw Error(
            ErrorNumber::ProviderError,
            inRunLanguage("Страховая копия не пишется в папку самой базы данных: выберите другую папку.",
                          "A safety copy is not written into the database's own folder: choose another folder."),
            kSource);
    if (fs::exists(target, ec))
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Копия " + utf8(target) + " уже есть; повторите через секунду.",
                                  "The copy " + utf8(target) + " already exists; try again in a second."),
                    kSource);
    removeLeftoverPartials(dir);
    // Held while this copy writes, so that no other copy takes its .partial for a leftover.
    const auto writing = Platform::FileLock::tryTake(utf8(dir / kWritingLock), Platform::FileLock::Kind::Shared);
    const fs::path partial = dir / utf8Path(utf8(target.filename()) + kPartial);
    fs::remove(partial, ec);
    try {
        SqliteHandle source = openFile(databasePath, SQLITE_OPEN_READONLY);
        if (const int rc = probeSchema(source.get()); rc != SQLITE_OK) {
            if (isBusy(rc))
                busy(databasePath);
            throw Error(ErrorNumber::ProviderError,
                        inRunLanguage<std::string>("Файл " + databasePath + " не является базой данных Kerlan (",
                                                   "The file " + databasePath + " is not a Kerlan database (") +
                            sqlite3_errmsg(source.get()) + ").",
                        kSource);
        }
        {
            // Like the register, the copy gets the mode of any new file of the user, not SQLite's.
            std::error_code why;
            if (!createEmptyFile(partial, &why))
                cannotWrite(inRunLanguage("Не удалось создать файл копии " + utf8(partial),
                                          "Cannot create the copy file " + utf8(partial)),
                            dir, why);
            SqliteHandle dest = openFile(utf8(partial), SQLITE_OPEN_READWRITE);
            sqlite3_backup *backup = sqlite3_backup_init(dest.get(), "main", source.get(), "main");
            if (!backup)
                throw Error(ErrorNumber::ProviderError,
                            inRunLanguage<std::string>("Не удалось начать копирование: ", "Cannot start copying: ") +
                                sqlite3_errmsg(dest.get()),
                            kSource);
            // Pages in steps, so that a program writing meanwhile waits a moment at most; a write
            // between steps makes the copy start again and stay consistent. A register another
            // program keeps locked for writing longer than five seconds is named as busy.
            int rc;
            int busySteps = 0;
            do {
                rc = sqlite3_backup_step(backup, 256);
                if (isBusy(rc)) {
                    if (++busySteps > 250)
                        break;
                    sqlite3_sleep(20);
                } else {
                    busySteps = 0;
                }
            } while (rc == SQLITE_OK || isBusy(rc));
            sqlite3_backup_finish(backup);
            if (isBusy(rc))
                busy(databasePath);
            if (rc != SQLITE_DONE) {
                if ((rc & 0xFF) == SQLITE_FULL)
                    cannotWrite(inRunLanguage("Не удалось записать копию " + utf8(target),
                                              "Cannot write the copy " + utf8(target)),
                                dir, std::make_error_code(std::errc::no_space_on_device));
                throw Error(
                    ErrorNumber::ProviderError,
                    inRunLanguage<std::string>("Копирование базы прервано: ", "Copying the database was cut short: ") +
                        sqlite3_errstr(rc),
                    kSource);
            }
        }
        checkRegisterFile(utf8(partial), check);
        fs::rename(partial, target, ec);
        if (ec)
            cannotWrite(
                inRunLanguage("Не удалось записать копию " + utf8(target), "Cannot write the copy " + utf8(target)),
                dir, ec);
    } catch (...) {
        fs::remove(partial, ec);
        throw;
    }
    return utf8(target);
}

void pruneSafetyCopies(const std::string &folder, std::size_t keep)
{
    const std::vector<std::string> copies =
        copiesIn(folder, [](const std::string &name) { return isCopyName(name, CopyKind::Daily); });
    std::error_code ec;
    for (std::size_t i = keep; i < copies.size(); ++i)
        fs::remove(utf8Path(copies[i]), ec);
}

std::string dailySafetyCopy(const std::string &databasePath, std::time_t now, std::size_t keep)
{
    const std::string folder = safetyCopiesFolder(databasePath);
    const std::string today = kPrefix + stamp(now, "%Y%m%d") + "-";
    for (const std::string &copy :
         copiesIn(folder, [](const std::string &name) { return isCopyName(name, CopyKind::Daily); }))
        if (utf8(utf8Path(copy).filename()).compare(0, today.size(), today) == 0)
            return {};
    const std::string written = writeSafetyCopy(databasePath, folder, now, CopyCheck::Quick, CopyKind::Daily);
    pruneSafetyCopies(folder, keep);
    return written;
}

namespace {
// The record a restore keeps while it runs: the copy, the name the replaced register is kept under,
// and the identity of the incoming file once it is whole (empty while it is being written).
struct RestoreRecord {
    std::string copy, kept, incoming;
};

std::string recordPath(const std::string &databasePath)
{
    return databasePath + ".restore";
}

std::string incomingPath(const std::string &databasePath)
{
    return databasePath + ".restoring";
}

const char *const kJournals[] = {"-journal", "-wal", "-shm"};

// Written whole under another name, then renamed: a record is either the old one or the new one.
void writeRecord(const std::string &databasePath, const RestoreRecord &record)
{
    const fs::path path = utf8Path(recordPath(databasePath)), fresh = utf8Path(recordPath(databasePath) + ".new");
    const fs::path folder = path.parent_path();
    const std::string cannotStart = inRunLanguage("Не удалось начать восстановление реестра " + databasePath,
                                                  "Cannot start restoring the register " + databasePath);
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out)
            cannotWrite(cannotStart, folder, std::error_code(errno ? errno : EACCES, std::generic_category()));
        out << "copy=" << record.copy << "\nkept=" << record.kept << "\nincoming=" << record.incoming << "\n";
        out.close();
        if (!out)
            cannotWrite(cannotStart, folder, std::error_code(errno ? errno : EIO, std::generic_category()));
    }
    Platform::syncFile(utf8(fresh));
    std::error_code ec;
    fs::rename(fresh, path, ec);
    if (ec)
        cannotWrite(cannotStart, folder, ec);
}

bool readRecord(const std::string &databasePath, RestoreRecord &record)
{
    std::ifstream in(utf8Path(recordPath(databasePath)), std::ios::binary);
    if (!in)
        return false;
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    record = {values["copy"], values["kept"], values["incoming"]};
    return true;
}

// A journal left by the replaced file belongs to it, not to the copy: beside the copy it would be
// played back into it. The file is opened once first, which settles a write a crash cut short (its
// journal is played back into the file it belongs to); what is left is kept beside the old file.
void setAsideJournals(const std::string &databasePath, const std::string &kept, const std::function<void()> &step)
{
    std::error_code ec;
    bool any = false;
    for (const char *suffix : kJournals)
        any = any || fs::exists(utf8Path(databasePath + suffix), ec);
    if (!any)
        return;
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(databasePath.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        const SqliteHandle db(raw);
        if (rc == SQLITE_OK)
            probeSchema(db.get());
    }
    for (const char *suffix : kJournals) {
        const fs::path leftover = utf8Path(databasePath + suffix);
        if (fs::exists(leftover, ec)) {
            if (step)
                step();
            fs::rename(leftover, utf8Path(kept + suffix), ec);
        }
    }
}

void putInPlace(const std::string &databasePath, const RestoreRecord &record, const std::function<void()> &step)
{
    setAsideJournals(databasePath, record.kept, step);
    if (step)
        step();
    if (const std::error_code ec =
            Platform::replaceKeeping(incomingPath(databasePath), databasePath, record.kept, step))
        cannotWrite(inRunLanguage("Не удалось поставить копию " + record.copy + " на место реестра " + databasePath,
                                  "Cannot put the copy " + record.copy + " in place of the register " + databasePath),
                    utf8Path(databasePath).parent_path(), ec);
}

void forgetRecord(const std::string &databasePath)
{
    std::error_code ec;
    fs::remove(utf8Path(recordPath(databasePath)), ec);
    fs::remove(utf8Path(recordPath(databasePath) + ".new"), ec);
}

// finishInterruptedRestore with the register's lock held exclusive.
std::string finishLocked(const std::string &databasePath)
{
    std::error_code ec;
    const fs::path incoming = utf8Path(incomingPath(databasePath));
    RestoreRecord record;
    if (!readRecord(databasePath, record)) {
        // Killed before its record was made: nothing but a start of the incoming file is there.
        fs::remove(incoming, ec);
        fs::remove(utf8Path(recordPath(databasePath) + ".new"), ec);
        return {};
    }
    const std::string interrupted =
        inRunLanguage("Восстановление реестра " + databasePath + " из копии " + record.copy + " было прервано",
                      "Restoring the register " + databasePath + " from the copy " + record.copy + " was cut short");
    const std::string keptAs = inRunLanguage(" Прежний файл сохранён как " + record.kept + ".",
                                             " The earlier file is kept as " + record.kept + ".");
    const std::string keptWords =
        record.kept.empty() || !fs::exists(utf8Path(record.kept), ec) ? std::string() : keptAs;
    if (record.incoming.empty()) {
        fs::remove(incoming, ec);
        forgetRecord(databasePath);
        return interrupted +
               inRunLanguage(", пока копия записывалась; реестр остался прежним. Повторите восстановление.",
                             " while the copy was being written; the register is as it was. Restore "
                             "again.");
    }
    try {
        if (Platform::fileIdentity(databasePath) == record.incoming) {
            // The copy is in place; the replaced file still has the incoming file's name.
            if (fs::exists(incoming, ec) && !fs::exists(utf8Path(record.kept), ec))
                fs::rename(incoming, utf8Path(record.kept), ec);
            forgetRecord(databasePath);
            return interrupted +
                   inRunLanguage(" после замены файла и теперь завершено: реестр — копия " + record.copy + ".",
                                 " after the file was replaced and is now finished: the register is the copy " +
                                     record.copy + ".") +
                   (record.kept.empty() ? std::string() : keptAs);
        }
        if (Platform::fileIdentity(utf8(incoming)) == record.incoming) {
            // The copy was whole but not yet in place. A second name the old file got on the way
            // is let go, so that the old file takes it again.
            if (!record.kept.empty() && fs::exists(utf8Path(record.kept), ec) &&
                Platform::fileIdentity(record.kept) == Platform::fileIdentity(databasePath))
                fs::remove(utf8Path(record.kept), ec);
            putInPlace(databasePath, record, {});
            forgetRecord(databasePath);
            return interrupted +
                   inRunLanguage(" до замены файла и теперь завершено: реестр — копия " + record.copy + ".",
                                 " before the file was replaced and is now finished: the register is the copy " +
                                     record.copy + ".") +
                   (fs::exists(utf8Path(record.kept), ec) ? keptAs : std::string());
        }
    } catch (const Error &e) {
        throw Error(e.number(),
                    interrupted + inRunLanguage(", и завершить его не удалось. ", ", and it could not be finished. ") +
                        e.description(),
                    e.source());
    }
    // Neither file is the copy: nothing of it reached the register.
    forgetRecord(databasePath);
    return interrupted + inRunLanguage("; реестр остался прежним.", "; the register is as it was.") + keptWords +
           inRunLanguage(" Повторите восстановление.", " Restore again.");
}

// The register's lock exclusive, or the reason it cannot be had.
std::unique_ptr<Platform::FileLock> takeAlone(const std::string &databasePath, bool &heldElsewhere)
{
    std::error_code why;
    auto lock = Platform::FileLock::tryTake(inUseLockPath(databasePath), Platform::FileLock::Kind::Exclusive,
                                            &heldElsewhere, &why);
    if (!lock && !heldElsewhere)
        cannotWrite(inRunLanguage("Не удалось восстановить реестр " + databasePath,
                                  "Cannot restore the register " + databasePath),
                    utf8Path(databasePath).parent_path(), why);
    return lock;
}
} // namespace

std::string finishInterruptedRestore(const std::string &databasePath)
{
    std::error_code ec;
    if (!fs::exists(utf8Path(recordPath(databasePath)), ec) && !fs::exists(utf8Path(incomingPath(databasePath)), ec))
        return {};
    bool heldElsewhere = false;
    std::unique_ptr<Platform::FileLock> alone;
    try {
        alone = takeAlone(databasePath, heldElsewhere);
    } catch (const Error &e) {
        if (!fs::exists(utf8Path(recordPath(databasePath)), ec))
            return {};
        throw Error(
            e.number(),
            inRunLanguage("Восстановление реестра " + databasePath + " было прервано, и завершить его не удалось. ",
                          "Restoring the register " + databasePath + " was cut short, and it could not be finished. ") +
                e.description(),
            e.source());
    }
    if (!alone)
        return {};
    return finishLocked(databasePath);
}

std::string restoreSafetyCopy(const std::string &copyPath, const std::string &databasePath, std::time_t when,
                              const std::function<void()> &beforeEachStep)
{
    const auto step = [&] {
        if (beforeEachStep)
            beforeEachStep();
    };
    const fs::path database = utf8Path(databasePath);
    if (sameFile(utf8Path(copyPath), database))
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Копия и база данных — один и тот же файл: " + copyPath,
                                  "The copy and the database are the same file: " + copyPath),
                    kSource);
    checkRegisterFile(copyPath);
    std::error_code ec;
    if (const std::error_code made = Platform::makeFolderLikeItsParent(utf8(database.parent_path())))
        cannotWrite(inRunLanguage("Не удалось создать папку данных " + utf8(database.parent_path()),
                                  "Cannot create the data folder " + utf8(database.parent_path())),
                    database.parent_path().parent_path(), made);
    bool heldElsewhere = false;
    const auto lock = takeAlone(databasePath, heldElsewhere);
    if (!lock)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Реестр " + databasePath +
                                      " сейчас открыт программой (Kerlan или справочником регионов). Закройте её и "
                                      "повторите восстановление.",
                                  "The register " + databasePath +
                                      " is open in a program now (Kerlan or the regions editor). Close it and restore "
                                      "again."),
                    kSource);
    // An earlier restore cut short is completed first, so that its record does not speak of this one.
    finishLocked(databasePath);
    const fs::path incoming = utf8Path(incomingPath(databasePath));
    const fs::path folder = database.parent_path();
    fs::remove(incoming, ec);
    const bool replacing = fs::exists(database, ec);
    RestoreRecord record{
        copyPath, replacing ? databasePath + ".before-restore-" + stamp(when, "%Y%m%d-%H%M%S") : std::string(), {}};
    step();
    writeRecord(databasePath, record);
    try {
        // The restored register keeps the mode of the one it replaces (the committee's group may
        // write it, whoever restores it); in a folder without one, the mode of any new file of the
        // user. The copy's own mode is not the register's.
        fs::perms mode = replacing ? fs::status(database, ec).permissions() : fs::perms::unknown;
        step();
        std::error_code why;
        if (!replacing && createEmptyFile(incoming, &why))
            mode = fs::status(incoming, ec).permissions();
        fs::copy_file(utf8Path(copyPath), incoming, fs::copy_options::overwrite_existing, why);
        if (!why && mode != fs::perms::unknown)
            fs::permissions(incoming, mode, why);
        if (!why && !Platform::syncFile(utf8(incoming)))
            why = std::make_error_code(std::errc::io_error);
        if (why)
            cannotWrite(inRunLanguage("Не удалось записать копию " + copyPath + " как " + utf8(incoming),
                                      "Cannot write the copy " + copyPath + " as " + utf8(incoming)),
                        folder, why);
        step();
        record.incoming = Platform::fileIdentity(utf8(incoming));
        writeRecord(databasePath, record);
    } catch (...) {
        fs::remove(incoming, ec);
        forgetRecord(databasePath);
        throw;
    }
    try {
        putInPlace(databasePath, record, step);
    } catch (...) {
        // Refused before the copy took the register's place (the register is as it was): nothing
        // of this restore is left for a later start to complete.
        if (Platform::fileIdentity(databasePath) != record.incoming) {
            if (!record.kept.empty() && Platform::fileIdentity(record.kept) == Platform::fileIdentity(databasePath))
                fs::remove(utf8Path(record.kept), ec);
            fs::remove(incoming, ec);
            forgetRecord(databasePath);
        }
        throw;
    }
    step();
    forgetRecord(databasePath);
    return record.kept;
}

} // namespace Store
