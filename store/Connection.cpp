/*
 * Puts the public Connection in front of a shared ConnectionImpl, which holds the settings, the
 * write counters, the listener and the backend. Opening a register by connection text goes from
 * parsing through the checks of provider, paths and account to the file itself; a server or a
 * tool's file skips those steps. Status and notice calls answer with an empty or zero result while
 * the connection is closed. Statements run through execute raise a counter that writesTo reports,
 * and inside inOneTransaction their own BEGIN, COMMIT and ROLLBACK become savepoint commands.
 */
#include "store/Connection.h"

#include "store/ConnectionImpl.h"
#include "store/Error.h"
#include "store/SqliteBackend.h"
#include "store/TextFold.h"
#include "store/Workgroup.h"

#include <algorithm>
#include <map>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";

// Strips spaces and tabs only, at both ends; a text of nothing else gives an empty string.
std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// "key=value;key=value" with keys compared without regard to case, as OLE DB does. The file
// paths are put in unquoted, so a ";" inside a folder name is taken as part of the value when
// what follows it is not a further "key=value".
std::map<std::string, std::string> parseConnectionText(const std::string &text)
{
    std::vector<std::pair<std::string, std::string>> raw;
    std::size_t start = 0;
    // The end is capped at the text's size, so the last part is taken without a closing ";". After
    // it start is size + 1, which ends the loop.
    while (start <= text.size()) {
        const auto end = std::min(text.find(';', start), text.size());
        const std::string part = text.substr(start, end - start);
        // Splits at the first "=", so a value may hold further ones. "Data Source=/a;b/x.db"
        // arrives as two parts; the second has no "=" and is joined back to the first with its
        // ";". Empty parts, as after a trailing ";", are dropped.
        const auto eq = part.find('=');
        if (eq != std::string::npos)
            raw.emplace_back(lowerAscii(trim(part.substr(0, eq))), part.substr(eq + 1));
        else if (!raw.empty() && !part.empty())
            raw.back().second += ";" + part;
        else if (!trim(part).empty())
            throw Error(ErrorNumber::InvalidArgument,
                        inRunLanguage("Неверная строка подключения.", "The connection string is wrong."), kSource);
        start = end + 1;
    }
    std::map<std::string, std::string> out;
    // Values are trimmed only after the joining, so spaces around a ";" inside a path survive. A
    // key given twice keeps its last value.
    for (const auto &[key, value] : raw)
        out[key] = trim(value);
    return out;
}
} // namespace

Connection::Connection() : m_impl(std::make_shared<ConnectionImpl>())
{
}

Connection::~Connection() = default;

void Connection::setMode(int mode)
{
    m_impl->mode = mode;
}

int Connection::mode() const
{
    return m_impl->mode;
}

void Connection::setCursorLocation(int location)
{
    if (location != Option::UseClient && location != Option::UseServer)
        throw Error(ErrorNumber::InvalidArgument,
                    inRunLanguage("Недопустимое значение размещения курсора.", "The cursor location is not allowed."),
                    kSource);
    m_impl->cursorLocation = location;
}

int Connection::cursorLocation() const
{
    return m_impl->cursorLocation;
}

void Connection::open(const std::string &connectionText, const std::string &user, const std::string &password,
                      int options)
{
    (void)options; // every open is synchronous
    if (m_impl->isOpen())
        throw Error(ErrorNumber::AlreadyOpen,
                    inRunLanguage("Операция недопустима: подключение уже открыто.",
                                  "Not allowed: the connection is already open."),
                    kSource);
    const auto parts = parseConnectionText(connectionText);
    // A missing key reads as an empty text, so the checks below treat absent and blank values
    // alike.
    auto get = [&](const char *key) {
        const auto it = parts.find(key);
        return it == parts.end() ? std::string() : it->second;
    };
    const std::string provider = lowerAscii(get("provider"));
    if (provider != "microsoft.jet.oledb.4.0")
        throw Error(ErrorNumber::ProviderError,
                    inRunLanguage("Неизвестный поставщик данных в строке подключения.",
                                  "An unknown data provider in the connection string."),
                    kSource);
    const std::string database = get("data source");
    const std::string workgroup = get("jet oledb:system database");
    if (database.empty())
        throw Error(ErrorNumber::InvalidArgument,
                    inRunLanguage("В строке подключения не указан файл базы данных.",
                                  "The connection string names no database file."),
                    kSource);
    if (workgroup.empty())
        throw Error(ErrorNumber::InvalidArgument,
                    inRunLanguage("В строке подключения не указан файл рабочей группы.",
                                  "The connection string names no workgroup file."),
                    kSource);
    // The order matters: when verify throws, the database file has not been touched yet. The login
    // is handed to the backend last, once the file is open.
    Workgroup::verify(workgroup, user, password);
    m_impl->openFile(database);
    m_impl->backend().setLogin(user);
}

void Connection::openServer(const ServerLogin &login)
{
    if (m_impl->isOpen())
        throw Error(ErrorNumber::AlreadyOpen,
                    inRunLanguage("Операция недопустима: подключение уже открыто.",
                                  "Not allowed: the connection is already open."),
                    kSource);
    m_impl->openServer(login);
}

int Connection::state() const
{
    return m_impl->isOpen() ? Option::StateOpen : Option::StateClosed;
}

void Connection::close()
{
    m_impl->close();
}

std::string Connection::movedTo() const
{
    return m_impl->isOpen() ? m_impl->backend().movedTo() : std::string();
}

std::string Connection::damage() const
{
    return m_impl->isOpen() ? m_impl->backend().damage() : std::string();
}

// Unlike open, it hands no login to the backend, as it is given none.
void Connection::openFileForTools(const std::string &path)
{
    if (m_impl->isOpen())
        throw Error(ErrorNumber::AlreadyOpen,
                    inRunLanguage("Операция недопустима: подключение уже открыто.",
                                  "Not allowed: the connection is already open."),
                    kSource);
    m_impl->openFile(path);
}

void Connection::execute(const std::string &sql, const std::vector<Value> &params)
{
    // Raised before the statement runs, so a failing one counts too. That costs a window at most a
    // needless re-read, while a missed change would leave its copy stale.
    ++m_impl->writesToAnyTable; // its text is not parsed: it may have changed any table
    if (m_impl->oneTransactionDepth > 0) {
        // Inside one transaction a step's own transaction is a savepoint of it.
        const std::string word = upperAscii(trim(sql.substr(0, sql.find_last_not_of("; \t\r\n") + 1)));
        // Only a text that is nothing but the keyword is replaced: "commit;" is cut and folded to
        // COMMIT and releases the savepoint. SQL has no nested BEGIN, and a real COMMIT here would
        // end the outer transaction early. Any other text leaves the pointer null and runs as
        // written below.
        const char *savepoint = word == "BEGIN" || word == "BEGIN TRANSACTION" ? "SAVEPOINT kerlan_step"
                                : word == "COMMIT" || word == "END"            ? "RELEASE SAVEPOINT kerlan_step"
                                : word == "ROLLBACK"                           ? "ROLLBACK TO SAVEPOINT kerlan_step"
                                                                               : nullptr;
        if (savepoint) {
            const auto st = m_impl->backend().prepare(savepoint);
            st->step();
            return;
        }
    }
    const auto st = m_impl->backend().prepare(sql);
    st->bind(params);
    // Steps to the end so that the statement runs in full; rows it returns are dropped.
    while (st->step()) {
    }
}

std::uint64_t Connection::writesTo(const std::string &table) const
{
    // The sum of two counters: after 3 execute calls and 2 writes counted for this table it gives
    // 5. The map is searched by the lower-case name, so whoever counts a write must fold the
    // table's name the same way.
    const auto it = m_impl->writesByTable.find(lowerAscii(table));
    return m_impl->writesToAnyTable + (it == m_impl->writesByTable.end() ? 0 : it->second);
}

Connection::ChangesElsewhere Connection::takeChangesElsewhere()
{
    // Stays at zero counts when the connection is closed, so any() is false.
    ChangesElsewhere changes;
    if (m_impl->isOpen())
        m_impl->backend().takeChangesElsewhere(changes.added, changes.changed, changes.deleted, changes.lost);
    return changes;
}

bool Connection::waitForChangesElsewhere(int milliseconds)
{
    return m_impl->isOpen() && m_impl->backend().waitForChangesElsewhere(milliseconds);
}

Connection::NoticeSocket Connection::noticeSocket() const
{
    if (!m_impl->isOpen())
        return {};
    const Backend &backend = m_impl->backend();
    // The generation goes with the socket because a system may give a new connection the same
    // socket number; the number alone would not show that a watch must be set up again.
    return {backend.noticeSocket(), backend.noticeSocketGeneration()};
}

void Connection::tellOtherDesksNow()
{
    if (m_impl->isOpen())
        m_impl->backend().tellOtherDesksNow();
}

bool Connection::hasUntoldSaves() const
{
    return m_impl->isOpen() && m_impl->backend().hasUntoldSaves();
}

void Connection::onUntoldSaves(std::function<void()> listener)
{
    // Kept in m_impl even while the connection is closed; a backend already open gets it at once,
    // replacing nothing in the stored copy.
    m_impl->untoldListener = std::move(listener);
    if (m_impl->isOpen())
        m_impl->backend().onUntoldSaves(m_impl->untoldListener);
}

std::string Connection::connectionWarning() const
{
    return m_impl->isOpen() ? m_impl->backend().connectionWarning() : std::string();
}

void Connection::inOneTransaction(const std::function<void()> &fn)
{
    Backend &backend = m_impl->backend();
    // Begun before the depth is raised, so a transaction that can't start leaves the depth as it
    // was. When fn throws, commit is never reached and tx goes out of scope uncommitted.
    Transaction tx(backend);
    ++m_impl->oneTransactionDepth;
    try {
        fn();
    } catch (...) {
        // The depth must fall on this path too, or a later BEGIN through execute would still be
        // turned into a savepoint with no transaction around it.
        --m_impl->oneTransactionDepth;
        throw;
    }
    // Lowered before the commit, so the depth is right even if the commit throws.
    --m_impl->oneTransactionDepth;
    tx.commit();
}

void createDatabase(const std::string &path)
{
    SqliteBackend::createFile(path);
}

} // namespace Store
