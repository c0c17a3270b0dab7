#pragma once

#include "store/Connection.h"

#include <filesystem>
#include <string>

namespace TestSupport {

enum class Backend { File, Server };

// The backend a suite's databases are on unless it says otherwise: the test server when
// KERLAN_TEST_BACKEND is "server" (ctest runs the window suites once more that way), else a file.
Backend defaultBackend();
const char *backendName(Backend backend);

// The throwaway server of the test run (tools/run-tests.sh starts it and sets KERLAN_TEST_PG).
// Without one, every server test fails with a message saying so: none is skipped.
Store::ServerLogin serverAdminLogin(const std::string &database = "postgres");
// Runs statements on a server database that need not hold Kerlan's tables (making a test
// database or a role). Several statements run as one transaction unless one of them may not.
void executeOnServer(const Store::ServerLogin &login, const std::string &sql);

// A program folder in a fresh temporary directory with data/pk_base.mdb (all tables, a small
// reference set) and system.mdw holding the account user()/password(). Removed on destruction.
//
// Reference set: faculties 1 "Филологический", 2 "Экономический", 3 "Юридический"; specialties
// 11, 12 (faculty 1), 21, 22 (faculty 2), 31 (faculty 3); departments 1 "рус", 2 "кырг";
// forms of study 1 "дневная", 2 "заочная"; payment 1 "бюджет", 2 "контракт"; orders 1 "12-к", 2 "15-к".
// Applicant i (1-based) is "Фамилия<i>" "Имя<i>" "Отчество<i>" with kol_bal 100 + i (at most 32767) and codes cycling
// through the reference set (see TestDatabase.cpp).
//
// On the Server backend the register is a fresh database on the test server instead (the folder
// and the workgroup file still exist, data/pk_base.mdb does not), dropped on destruction.
class TestDatabase {
public:
    explicit TestDatabase(int applicants = 25, bool withReference = true, Backend backend = defaultBackend());
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const std::filesystem::path &folder() const { return m_folder; }
    std::filesystem::path databasePath() const { return m_folder / "data" / "pk_base.mdb"; }
    std::filesystem::path workgroupPath() const { return m_folder / "system.mdw"; }
    std::string connectionText() const;
    static std::string user() { return "tester"; }
    static std::string password() { return "secret"; }

    Backend backend() const { return m_backend; }
    // The login of the server database (Server backend only).
    Store::ServerLogin serverLogin() const;
    const std::string &serverDatabase() const { return m_serverDatabase; }

    // Opens the register on the fixture's backend.
    void open(Store::Connection &connection) const;
    // Runs a statement on a connection of its own (fixture set-up inside a test).
    void exec(const std::string &sql) const;
    // Runs a statement as the fixture's own set-up, not as a clerk's change: a server's log, which
    // records every write, does not record it.
    void execUnlogged(const std::string &sql) const;
    // Makes the database itself refuse every INSERT, UPDATE or DELETE (event) of an applicant with
    // the message "refused", as a trigger does, on either backend; allowWrites lifts it.
    void refuseWrites(const std::string &event) const;
    void allowWrites(const std::string &event) const;

    // The reference set above, and applicants from..to as described above; each in a transaction
    // of its own, or a step of the caller's inOneTransaction.
    static void addReference(Store::Connection &connection);
    static void addApplicants(Store::Connection &connection, int from, int to);

private:
    std::filesystem::path m_folder;
    Backend m_backend;
    std::string m_serverDatabase;
};

// A fresh name for a test database on the server ("kerlan_test_" and 16 random hex digits).
std::string randomServerName();

// A path as UTF-8 text, the form the store takes file names in.
std::string utf8(const std::filesystem::path &path);

std::string connectionTextFor(const std::filesystem::path &database, const std::filesystem::path &workgroup);

} // namespace TestSupport
