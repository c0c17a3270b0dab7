/*
 * Builds a throwaway register for a test: a temporary folder, a workgroup file, and either a
 * database file or a fresh server database, filled with numbered applicants. The constructor makes
 * these in that order and only then connects through open(), which picks the backend; exec,
 * execUnlogged and the trigger helpers build on open() too. m_serverDatabase stays empty for a
 * file, and both serverLogin() and the destructor go by it. Server databases are created and
 * dropped over a connection to a different database, through serverAdminLogin() and
 * executeOnServer().
 */
#include "store/testing/TestDatabase.h"

#include "store/PgBackend.h"
#include "store/Workgroup.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace TestSupport {

namespace {
std::filesystem::path makeTempFolder()
{
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("kerlan-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        // True comes back only when this call made the folder. A name that already exists gives
        // false and another is drawn, so two runs at once never share a folder.
        if (std::filesystem::create_directory(p, ec))
            return p;
    }
}

const char *const kReference = R"sql(
INSERT INTO facultet VALUES (1, 'Филологический'), (2, 'Экономический'), (3, 'Юридический');
INSERT INTO spec VALUES (11, 'Русский язык и литература', '050301', 1), (12, 'Журналистика', '030601', 1),
    (21, 'Финансы и кредит', '080105', 2), (22, 'Бухгалтерский учёт', '080109', 2), (31, 'Юриспруденция', '030501', 3);
INSERT INTO otdel VALUES (1, 'рус'), (2, 'кырг');
INSERT INTO formobuch VALUES (1, 'дневная'), (2, 'заочная');
INSERT INTO oplata VALUES (1, 'бюджет'), (2, 'контракт');
INSERT INTO tb_prikaz VALUES (1, '12-к'), (2, '15-к');
)sql";
} // namespace

// The name is spliced unquoted into CREATE DATABASE and DROP DATABASE, so it keeps to lower-case
// letters, digits and underscores, which PostgreSQL neither folds nor rejects.
std::string randomServerName()
{
    std::random_device rd;
    static const char hex[] = "0123456789abcdef";
    std::string s = "kerlan_test_";
    for (int i = 0; i < 16; ++i)
        s += hex[rd() % 16];
    return s;
}

// The comparison is exact: an unset variable gives File, and so does "Server" with a capital.
Backend defaultBackend()
{
    const char *v = std::getenv("KERLAN_TEST_BACKEND");
    return v && std::string(v) == "server" ? Backend::Server : Backend::File;
}

const char *backendName(Backend backend)
{
    return backend == Backend::Server ? "Server" : "File";
}

// An empty variable counts as unset. Otherwise it holds keyword=value pairs and the database is
// added as one more: "host=h" becomes "host=h dbname=postgres".
Store::ServerLogin serverAdminLogin(const std::string &database)
{
    const char *server = std::getenv("KERLAN_TEST_PG");
    if (!server || !*server)
        throw std::runtime_error("no test server: KERLAN_TEST_PG is not set (run the suite through tools/run-tests.sh, "
                                 "which starts a throwaway PostgreSQL cluster)");
    Store::ServerLogin login;
    login.connectionString = std::string(server) + " dbname=" + database;
    return login;
}

std::string utf8(const std::filesystem::path &path)
{
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

std::string connectionTextFor(const std::filesystem::path &database, const std::filesystem::path &workgroup)
{
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + utf8(database) +
           ";Persist Security Info=False;Jet OLEDB:System database=" + utf8(workgroup);
}

TestDatabase::TestDatabase(int applicants, bool withReference, Backend backend)
    : m_folder(makeTempFolder()), m_backend(backend)
{
    std::filesystem::create_directory(m_folder / "data");
    Store::Workgroup::create(utf8(workgroupPath()), user(), password(), Store::Workgroup::HashCost::Minimal);
    if (backend == Backend::Server) {
        const std::string name = randomServerName();
        // PostgreSQL lets a new database's encoding differ from its template's only when the
        // template is template0.
        executeOnServer(serverAdminLogin(), "CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'");
        // Set only once the database exists, so there is something to drop, and before
        // serverLogin() below, which throws while it is empty.
        m_serverDatabase = name;
        Store::createServerDatabase(serverLogin());
    } else {
        Store::createDatabase(utf8(databasePath()));
    }
    Store::Connection c;
    open(c);
    // The fixture's rows are no clerk's changes: the server's log starts empty, as the file's does.
    if (backend == Backend::Server)
        c.execute("ALTER TABLE abitur DISABLE TRIGGER abitur_audit");
    if (withReference)
        addReference(c);
    addApplicants(c, 1, applicants);
    if (backend == Backend::Server)
        c.execute("ALTER TABLE abitur ENABLE TRIGGER abitur_audit");
}

TestDatabase::~TestDatabase()
{
    if (!m_serverDatabase.empty()) {
        try {
            // FORCE ends sessions a test left connected; PostgreSQL would otherwise refuse the
            // drop. An exception must not leave a destructor, hence the catch.
            executeOnServer(serverAdminLogin(), "DROP DATABASE " + m_serverDatabase + " WITH (FORCE)");
        } catch (...) {
            // The throwaway cluster goes at the end of the run anyway.
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

std::string TestDatabase::connectionText() const
{
    return connectionTextFor(databasePath(), workgroupPath());
}

Store::ServerLogin TestDatabase::serverLogin() const
{
    if (m_serverDatabase.empty())
        throw std::logic_error("the test database is a file, not on the server");
    return serverAdminLogin(m_serverDatabase);
}

void TestDatabase::open(Store::Connection &connection) const
{
    // 3 is ModeReadWrite. Mode and cursor location are set before the connection opens, on either
    // backend.
    connection.setMode(3);
    connection.setCursorLocation(Store::Option::UseClient);
    if (m_backend == Backend::Server)
        connection.openServer(serverLogin());
    else
        connection.open(connectionText(), user(), password(), -1);
}

void TestDatabase::exec(const std::string &sql) const
{
    Store::Connection c;
    open(c);
    c.execute(sql);
}

void TestDatabase::execUnlogged(const std::string &sql) const
{
    Store::Connection c;
    open(c);
    if (m_backend != Backend::Server) {
        c.execute(sql);
        return;
    }
    // ALTER TABLE is transactional in PostgreSQL, so other connections never see the table with
    // its trigger switched off.
    c.inOneTransaction([&] {
        c.execute("ALTER TABLE abitur DISABLE TRIGGER abitur_audit");
        c.execute(sql);
        c.execute("ALTER TABLE abitur ENABLE TRIGGER abitur_audit");
    });
}

void TestDatabase::refuseWrites(const std::string &event) const
{
    // The event is both the SQL keyword and part of the name: "DELETE" gives refuse_DELETE.
    // Different events can be refused side by side, but refusing one twice without allowWrites
    // between fails on the taken name.
    const std::string name = "refuse_" + event;
    if (m_backend == Backend::Server) {
        exec("CREATE FUNCTION " + name +
             "() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$");
        exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON abitur FOR EACH ROW EXECUTE FUNCTION " + name + "()");
    } else {
        exec("CREATE TRIGGER " + name + " BEFORE " + event + " ON abitur BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
}

void TestDatabase::allowWrites(const std::string &event) const
{
    const std::string name = "refuse_" + event;
    // On the server CASCADE takes the trigger along with the function it depends on.
    exec(m_backend == Backend::Server ? "DROP FUNCTION " + name + "() CASCADE" : "DROP TRIGGER " + name);
}

void TestDatabase::addReference(Store::Connection &connection)
{
    // Cuts the script at every ';' and runs the pieces one by one, so no text inside kReference
    // may contain a semicolon. The line break after the last one leaves a blank piece, which is
    // skipped.
    for (const char *stmt = kReference; *stmt;) {
        const char *end = stmt;
        while (*end && *end != ';')
            ++end;
        const std::string one(stmt, end);
        if (one.find_first_not_of(" \r\n\t") != std::string::npos)
            connection.execute(one);
        stmt = *end ? end + 1 : end;
    }
}

void TestDatabase::addApplicants(Store::Connection &connection, int from, int to)
{
    static const int specs[] = {11, 12, 21, 22, 31};
    // Paired with specs by index: each faculty must be the one kReference gives that specialty.
    static const int facs[] = {1, 1, 2, 2, 3};
    connection.execute("BEGIN");
    for (int i = from; i <= to; ++i) {
        // The other codes are the binary digits of i - 1, each plus 1. Applicant 7 has s = 1, so
        // specialty 12 of faculty 1, then kod_otdel 1, kod_form 2, kod_oplat 2, kod_idp 1 and
        // kol_bal 107. The cap on kol_bal takes hold from i = 32667.
        const int s = (i - 1) % 5;
        connection.execute("INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_form, kod_oplat, "
                           "kod_idp, kol_bal)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           {facs[s], specs[s], "Фамилия" + std::to_string(i), "Имя" + std::to_string(i),
                            "Отчество" + std::to_string(i), 1 + (i - 1) % 2, 1 + (i - 1) / 2 % 2, 1 + (i - 1) / 4 % 2,
                            1 + (i - 1) / 8 % 2, std::min(100 + i, 32767)});
    }
    connection.execute("COMMIT");
}

void executeOnServer(const Store::ServerLogin &login, const std::string &sql)
{
    Store::PgBackend backend(login, false);
    backend.run(sql, "Ошибка выполнения запроса");
}

} // namespace TestSupport
