#include "store/SqliteBackend.h"

#include "store/Error.h"
#include "store/MovedRegister.h"
#include "store/NewFile.h"
#include "store/SafetyCopies.h"
#include "store/Schema.h"
#include "store/SqliteErrors.h"
#include "store/TextFold.h"
#include "store/Utf8Path.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sqlite3.h>
#include <string_view>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";
// How long a statement waits for another desk's write on the same file before it is refused as
// busy: long enough for one save of another program, short enough that a click never hangs.
constexpr int kBusyTimeoutMs = 500;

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
    // like(pattern, text[, escape]); no escape character is supported: "%" is always the wildcard.
    // A NULL pattern or text gives NULL.
    (void)argc;
    // The text is read in place; SQLite gives no text for NULL (and none when it ran out of
    // memory converting a number, which is then reported as such).
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!text) {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL)
            sqlite3_result_null(ctx);
        else
            sqlite3_result_error_nomem(ctx);
        return;
    }
    const std::string_view textView(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[1])));
    // A constant pattern (a literal or a bound parameter) is folded once per statement and kept
    // with it as SQLite's auxiliary data, which SQLite drops should the pattern change; kept, it
    // was not NULL.
    if (const auto *kept = static_cast<const LikePattern *>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, kept->matches(textView) ? 1 : 0);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto pattern = std::make_unique<LikePattern>(argText(argv[0]));
    sqlite3_result_int(ctx, pattern->matches(textView) ? 1 : 0);
    // SQLite may free the data at once (a pattern that is not constant), so it is not used after this.
    sqlite3_set_auxdata(ctx, 0, pattern.release(), deletePattern);
}

int nocaseCollation(void *, int n1, const void *s1, int n2, const void *s2)
{
    return compareFolded({static_cast<const char *>(s1), static_cast<std::size_t>(n1)},
                         {static_cast<const char *>(s2), static_cast<std::size_t>(n2)});
}

// The comparison functions the store supplies on every connection: Unicode-aware case folding
// for LIKE and the NOCASE collation.
void registerTextFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    checkSqlite(db, sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr),
                inRunLanguage("Ошибка настройки базы", "Setting up the database failed"));
    checkSqlite(db, sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr),
                inRunLanguage("Ошибка настройки базы", "Setting up the database failed"));
    checkSqlite(db, sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, nocaseCollation),
                inRunLanguage("Ошибка настройки базы", "Setting up the database failed"));
}

// Looks at the file before SQLite does, so that a missing or foreign file gets a clear message
// and is never touched.
void checkDatabaseFile(const std::string &path)
{
    std::error_code ec;
    const auto status = std::filesystem::status(utf8Path(path), ec);
    if (!std::filesystem::exists(status))
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не найден файл базы данных: " + path, "The database file is not found: " + path),
                    kSource);
    if (std::filesystem::is_directory(status))
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("На месте файла базы данных находится папка: " + path,
                                  "A folder stands where the database file should be: " + path),
                    kSource);
    std::ifstream in(utf8Path(path), std::ios::binary);
    if (!in)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Нет доступа на чтение к файлу базы данных: " + path,
                                  "No permission to read the database file: " + path),
                    kSource);
    char header[32] = {};
    in.read(header, sizeof header);
    const std::streamsize got = in.gcount();
    in.close();
    if (got >= 19 &&
        (std::memcmp(header + 4, "Standard Jet DB", 15) == 0 || std::memcmp(header + 4, "Standard ACE DB", 15) == 0))
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Файл " + path +
                                      " записан в старом формате Microsoft Jet (Access). "
                                      "Программа работает с базой SQLite: перенесите данные в новый файл базы.",
                                  "The file " + path +
                                      " is in the old Microsoft Jet (Access) format. The program works with an SQLite "
                                      "database: move the data into a new database file."),
                    kSource);
    if (got < 16 || std::memcmp(header, "SQLite format 3", 16) != 0)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Файл " + path + " не является базой данных Kerlan.",
                                  "The file " + path + " is not a Kerlan database."),
                    kSource);
}

// Explains why a database that passed checkDatabaseFile could not be read at open. Nothing here is
// about query text: the failures are those of the file and its folder.
[[noreturn]] void raiseOpenFailure(sqlite3 *db, int rc, const std::string &path)
{
    const int primary = rc & 0xFF;
    if (isBusy(rc))
        throw Error(ErrorNumber::DatabaseBusy,
                    inRunLanguage("База данных " + path + " занята другой программой; повторите действие позже.",
                                  "The database " + path + " is in use by another program; try again later."),
                    kSource);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Файл " + path + " не является базой данных Kerlan или повреждён.",
                                  "The file " + path + " is not a Kerlan database or is damaged."),
                    kSource);
    // A write cut short (a crash, a power cut) leaves a journal beside the file; the next open puts
    // the file back as it was before that write, which needs to write into the file and its folder.
    std::error_code ec;
    std::string journal;
    for (const char *suffix : {"-journal", "-wal"})
        if (journal.empty() && std::filesystem::exists(utf8Path(path + suffix), ec))
            journal = path + suffix;
    if (!journal.empty() &&
        (primary == SQLITE_IOERR || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM))
        throw Error(
            ErrorNumber::ProviderError,
            inRunLanguage("Последняя запись в базу данных " + path + " не была завершена (остался журнал " + journal +
                              "), а в файл или его папку "
                              "программа записывать не может, поэтому не может и восстановить базу. Откройте "
                              "базу один раз от имени пользователя, которому папка и файл доступны на запись "
                              "(или дайте такие права), чтобы незавершённая запись была отменена. Журнал не "
                              "удаляйте: без него база останется испорченной.",
                          "The last write to the database " + path + " was not finished (the journal " + journal +
                              " is left), and the program cannot write into the file or its folder, so it "
                              "cannot repair the database either. Open the database once as a user who may "
                              "write the folder and the file (or give such rights), so that the unfinished "
                              "write is undone. Do not delete the journal: without it the database stays "
                              "damaged."),
            kSource);
    throw Error(ErrorNumber::ProviderError,
                inRunLanguage("Не удалось открыть базу данных ", "Cannot open the database ") + path + ": " +
                    readableMessage(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc, rc),
                kSource);
}

// PRAGMA quick_check: the structure of every page of the file (not the agreement of indexes with
// their tables, which integrity_check adds at several times the cost). Empty when sound, else the
// first fault it names.
std::string quickCheck(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    std::string verdict;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        verdict = t ? t : "";
    } else {
        verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return verdict == "ok" ? std::string() : verdict;
}

// The register's table is read whole at every load and every surname search, and its rows are then
// held by the record sets; a page cache as large as the file would hold all of it a second time
// for the program's whole run (about 5 MiB at 32,767 applicants). The system keeps the file's
// pages in its own cache anyway, so a reading takes them from there at the cost of a copy: the
// connection keeps a small cache (256 KiB: the pages one statement walks over and over, such as an
// index's upper levels). The pages the file check read at open are let go first.
void limitPageCache(sqlite3 *db)
{
    sqlite3_db_release_memory(db);
    sqlite3_exec(db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
}

std::string damageMessage(const std::string &path, const std::string &fault)
{
    const std::string folder = safetyCopiesFolder(path);
    const std::vector<std::string> copies = safetyCopies(folder);
    const std::u8string folderText = utf8Path(path).parent_path().parent_path().u8string();
    const std::string programFolder(folderText.begin(), folderText.end());
    std::string text =
        inRunLanguage("Реестр " + path + " повреждён (проверка файла: " + fault +
                          "). Изменения в него не записываются, чтобы не испортить его сильнее; просмотр возможен. ",
                      "The register " + path + " is damaged (the file check says: " + fault +
                          "). Nothing is written into it, so as not to damage it further; it can be viewed. ");
    if (copies.empty())
        return text + inRunLanguage("Страховых копий в " + folder +
                                        " нет: сохраните файл и обратитесь к тому, кто обслуживает программу.",
                                    "There are no safety copies in " + folder +
                                        ": keep the file and turn to whoever looks after the program.");
    return text +
           inRunLanguage("Последняя страховая копия: " + copies.front() +
                             ". Чтобы восстановить её, закройте программу и выполните: ",
                         "The last safety copy: " + copies.front() + ". To restore it, close the program and run: ") +
           "kerlan-initdb --restore \"" + programFolder + "\" \"" + copies.front() + "\"";
}

// sqlite3_open_v2 hands back a handle even when it fails; the owner takes it either way.
SqliteHandle openHandle(const std::string &path, int flags, int &rc)
{
    sqlite3 *raw = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    return SqliteHandle(raw);
}

} // namespace

// Reads the schema, which proves the file is a readable database and not locked by another
// program. Returns SQLite's extended result code (SQLITE_OK when readable).
int probeSchema(sqlite3 *db)
{
    sqlite3_stmt *raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr);
    const SqliteStatementHandle st(raw);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st.get())) == SQLITE_ROW)
        rc = SQLITE_OK;
    return rc == SQLITE_OK ? rc : sqlite3_extended_errcode(db);
}

SqliteBackend::~SqliteBackend()
{
}

SqliteBackend::SqliteBackend(const std::string &path)
{
    checkDatabaseFile(path);
    // Without the lock (a folder that cannot be written) the register still opens; a restore
    // cannot happen there either.
    bool restoring = false;
    m_inUse = Platform::FileLock::tryTake(inUseLockPath(path), Platform::FileLock::Kind::Shared, &restoring);
    if (restoring)
        throw Error(ErrorNumber::DatabaseBusy,
                    inRunLanguage("Реестр " + path +
                                      " сейчас восстанавливается из страховой копии; откройте его, когда "
                                      "восстановление закончится.",
                                  "The register " + path +
                                      " is being restored from a safety copy now; open it when the restore is over."),
                    kSource);
    int rc = SQLITE_OK;
    SqliteHandle db = openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, rc);
    if (rc != SQLITE_OK)
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Не удалось открыть базу данных ", "Cannot open the database ") + path + ": " +
                        (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)),
                    kSource);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    registerTextFunctions(db.get());
    if (const int probe = probeSchema(db.get()); probe != SQLITE_OK)
        raiseOpenFailure(db.get(), probe, path);
    if (const std::string fault = quickCheck(db.get()); !fault.empty()) {
        m_damage = damageMessage(path, fault);
        // A damaged register is only read: without query_only every change would reach the
        // damaged pages, so a refusal to set it is not ignored.
        execScript(db.get(), "PRAGMA query_only = 1");
    }
    if (const std::string server = movedToServer(db.get()); !server.empty() && m_damage.empty()) {
        m_movedTo = server;
        m_damage = inRunLanguage("Реестр " + path + " перенесён на сервер " + server +
                                     ": этот файл больше не изменяется и открыт только для чтения. Работайте с "
                                     "реестром на сервере, назвав его в настройке Database/Server.",
                                 "The register " + path + " was moved to the server " + server +
                                     ": this file is no longer changed and is open read-only. Work with the register "
                                     "on the server, naming it in the Database/Server setting.");
        execScript(db.get(), "PRAGMA query_only = 1");
    }
    limitPageCache(db.get());
    m_db = std::move(db);
}

void SqliteBackend::createFile(const std::string &path)
{
    std::error_code ec;
    if (std::filesystem::exists(utf8Path(path), ec))
        throw Error(
            ErrorNumber::ProviderError,
            inRunLanguage("Файл базы данных уже существует: " + path, "The database file already exists: " + path),
            kSource);
    const std::string cannotCreate =
        inRunLanguage("Не удалось создать файл базы данных: " + path, "Cannot create the database file: " + path);
    if (!createEmptyFile(utf8Path(path)))
        throw Error(ErrorNumber::ProviderError, cannotCreate, kSource);
    int rc = SQLITE_OK;
    SqliteHandle db = openHandle(path, SQLITE_OPEN_READWRITE, rc);
    if (rc != SQLITE_OK) {
        db.reset();
        std::filesystem::remove(utf8Path(path), ec);
        throw Error(ErrorNumber::ProviderError, cannotCreate, kSource);
    }
    try {
        execScript(db.get(), "BEGIN; " + schemaSql() + applicantLimitSql() + logTableSql() + " COMMIT;");
    } catch (...) {
        db.reset();
        std::filesystem::remove(utf8Path(path), ec);
        throw;
    }
}

std::unique_ptr<BackendStatement> SqliteBackend::prepare(const std::string &sql)
{
    return std::make_unique<SqliteStatement>(m_db.get(), sql, &m_damage);
}

void SqliteBackend::begin()
{
    execScript(m_db.get(), "BEGIN IMMEDIATE");
}

void SqliteBackend::commit()
{
    execScript(m_db.get(), "COMMIT");
}

void SqliteBackend::rollback() noexcept
{
    sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

std::string SqliteBackend::tableQuery(const std::string &table)
{
    return "SELECT * FROM " + quoteIdentifier(table);
}

bool SqliteBackend::inTransaction() const
{
    return sqlite3_get_autocommit(m_db.get()) == 0;
}

std::vector<std::string> SqliteBackend::primaryKey(const std::string &table)
{
    std::vector<std::pair<std::int64_t, std::string>> keys;
    SqliteStatement st(m_db.get(), "SELECT name, pk FROM pragma_table_info(?)");
    st.bind({Value(table)});
    while (st.step()) {
        const auto pk = st.column(1).toInt64();
        if (pk > 0)
            keys.emplace_back(pk, st.column(0).toText());
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> out;
    for (auto &k : keys)
        out.push_back(k.second);
    return out;
}

std::vector<Value> SqliteBackend::insertRow(const std::string &table, const std::vector<std::string> &columns,
                                            const std::vector<Value> &values, const std::vector<std::string> &readBack)
{
    std::string cols, marks;
    for (const auto &c : columns) {
        cols += (cols.empty() ? "" : ", ") + quoteIdentifier(c);
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string sql = "INSERT INTO " + quoteIdentifier(table) +
                            (cols.empty() ? " DEFAULT VALUES" : " (" + cols + ") VALUES (" + marks + ")");
    {
        SqliteStatement ins(m_db.get(), sql, &m_damage);
        ins.bind(values);
        ins.step();
    }
    const auto rowid = static_cast<std::int64_t>(sqlite3_last_insert_rowid(m_db.get()));
    std::vector<Value> row(readBack.size());
    if (readBack.empty())
        return row;
    std::string select;
    for (const auto &c : readBack)
        select += (select.empty() ? "" : ", ") + quoteIdentifier(c);
    SqliteStatement back(m_db.get(), "SELECT " + select + " FROM " + quoteIdentifier(table) + " WHERE rowid = ?");
    back.bind({Value(rowid)});
    if (back.step())
        for (std::size_t k = 0; k < readBack.size(); ++k)
            row[k] = back.column(static_cast<int>(k));
    return row;
}

std::string SqliteBackend::sameValueCondition(const std::string &quotedColumn, bool) const
{
    return quotedColumn + " = ? COLLATE BINARY";
}

std::string SqliteBackend::currentTimeSql() const
{
    return "strftime('%Y-%m-%d %H:%M:%f', 'now')";
}

void SqliteBackend::ensureLogTable()
{
    execScript(m_db.get(), logTableSql());
}

std::string SqliteBackend::rowIdentity() const
{
    return "rowid";
}

std::string SqliteBackend::readMark(const BackendStatement &statement, const std::string &sql)
{
    if (!sqlite3_stmt_readonly(static_cast<const SqliteStatement &>(statement).handle()))
        return {};
    // A text that names the clock, random numbers or the connection's own counters may read other
    // rows a moment later. The names are looked for anywhere in the text, which can only make a
    // read unshared that could have been shared.
    const std::string text = lowerAscii(sql);
    static const char *const volatileNames[] = {"random",    "now",      "current_",  "date",    "time",
                                                "julianday", "strftime", "unixepoch", "changes", "last_insert_rowid",
                                                "sqlite_"};
    for (const char *name : volatileNames)
        if (text.find(name) != std::string::npos)
            return {};
    // The data version of a database file moves with every change of its content or its tables,
    // whoever made it; inside the statement's read transaction it is up to date. Temporary tables
    // (which can stand in for a table of the same name) and any attached file have a version of
    // their own.
    std::string mark = std::to_string(sqlite3_total_changes64(m_db.get()));
    for (int i = 0; const char *schema = sqlite3_db_name(m_db.get(), i); ++i) {
        unsigned int version = 0;
        if (sqlite3_file_control(m_db.get(), schema, SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
            version = 0; // no temporary database yet
        // Appended piece by piece: GCC 12's -Wrestrict misreads "literal" + std::string (PR 105651).
        mark.append(1, '/').append(schema).append(1, ':').append(std::to_string(version));
    }
    return mark;
}

} // namespace Store
