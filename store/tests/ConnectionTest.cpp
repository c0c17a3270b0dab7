/*
 * Checks how a Connection opens a register and how it words its failures: wrong accounts, missing
 * or foreign files, a locked database, odd folder names and failing statements. Nearly every test
 * builds its own TestDatabase, spoils one thing in it and looks at the Error that comes out.
 * Messages are matched by a telling phrase rather than in full, and several tests also compare the
 * file's bytes to show that a failed open changed nothing. StatementMessages runs once per
 * backend; the last test reads the process's own memory map.
 */
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/Workgroup.h"
#include "store/testing/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sqlite3.h>

using namespace Store;
using TestSupport::TestDatabase;

namespace {

// Binary mode keeps NUL bytes and line ends as they are, so two results can be compared byte for
// byte. A file that can't be opened reads as an empty string.
std::string readAll(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Expects the open to fail and hands back its Error, checking on the way that the connection is
// left closed. If the open succeeds the test is marked failed, and the Error numbered 0 with empty
// texts makes the caller's own expectations fail as well.
Error openError(const TestDatabase &db, const std::string &user = TestDatabase::user(),
                const std::string &password = TestDatabase::password())
{
    Connection c;
    try {
        c.open(db.connectionText(), user, password, -1);
    } catch (const Error &e) {
        EXPECT_EQ(c.state(), Option::StateClosed);
        return e;
    }
    ADD_FAILURE() << "open succeeded";
    return Error(0, "", "");
}

TEST(ConnectionTest, opensWithTheAccountAndKeepsModeAndCursorLocation)
{
    TestDatabase db(3);
    Connection c;
    c.setMode(Option::ModeReadWrite);
    c.setCursorLocation(Option::UseClient);
    c.open(db.connectionText(), TestDatabase::user(), TestDatabase::password(), -1);
    EXPECT_EQ(c.state(), Option::StateOpen);
    // The numbers behind ModeReadWrite and UseClient are spelled out, because TestDatabase::open
    // passes a bare 3 as the mode.
    EXPECT_EQ(c.mode(), 3);
    EXPECT_EQ(c.cursorLocation(), 3);
    c.close();
    EXPECT_EQ(c.state(), Option::StateClosed);
    // User names ignore case; the same connection can be opened again after closing.
    c.open(db.connectionText(), "TESTER", TestDatabase::password(), -1);
    EXPECT_EQ(c.state(), Option::StateOpen);
}

TEST(ConnectionTest, refusedAccountGivesAuthenticationError)
{
    TestDatabase db(1);
    // A wrong password, an unknown user and an empty login all give the same error number.
    EXPECT_EQ(openError(db, "tester", "wrong").number(), ErrorNumber::AuthFailed);
    EXPECT_EQ(openError(db, "nobody", "secret").number(), ErrorNumber::AuthFailed);
    EXPECT_EQ(openError(db, "", "").number(), ErrorNumber::AuthFailed);

    // The same accounts after the file went through a Windows editor (CR LF line ends).
    std::string text = readAll(db.workgroupPath()), crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    writeAll(db.workgroupPath(), crlf);
    Connection c;
    c.open(db.connectionText(), TestDatabase::user(), TestDatabase::password(), -1);
    EXPECT_EQ(c.state(), Option::StateOpen);
    // The converted file must still refuse a wrong password, not merely let the right one in.
    EXPECT_EQ(openError(db, "tester", "wrong").number(), ErrorNumber::AuthFailed);
}

TEST(ConnectionTest, missingOrForeignWorkgroupFileIsAClearError)
{
    TestDatabase db(1);
    std::filesystem::remove(db.workgroupPath());
    Error e = openError(db);
    EXPECT_EQ(e.number(), ErrorNumber::ProviderError);
    EXPECT_NE(e.description().find("рабочей группы"), std::string::npos);
    // Readable text with the right name and password in it, but not in the workgroup format. It
    // must be refused as a foreign file, not tried as an account list.
    writeAll(db.workgroupPath(), "tester\tsecret\n");
    EXPECT_NE(openError(db).description().find("не является файлом рабочей группы"), std::string::npos);
}

TEST(ConnectionTest, badDatabaseFilesGiveClearErrorsAndStayUnchanged)
{
    // Texts holding NUL bytes are built with an explicit length, since a plain C string stops at
    // the first NUL: the Jet header begins with one and would come out empty, which here means a
    // missing file. The lengths count the literal exactly, as in 4 + 15 + 5 = 24 for the Jet
    // header.
    struct Case {
        const char *name;
        std::string bytes; // empty: the file is missing; "/": a folder in its place
        const char *says;
    } cases[] = {
        {"missing file", "", "Не найден файл базы данных"},
        {"a folder in its place", "/", "На месте файла базы данных находится папка"},
        {"random bytes", std::string("\x13\x99\x02garbage-bytes-that-are-no-database\xff\x00\x01", 40),
         "не является базой"},
        {"legacy Jet file",
         std::string("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24) + std::string(2000, 'j'),
         "Microsoft Jet"},
        {"truncated SQLite header", "SQLite format 3", "не является базой"},
        {"damaged SQLite file", std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f'), "не является базой"},
    };
    for (const auto &c : cases) {
        TestDatabase db(0);
        // The fixture's good database goes first, leaving the path free for the bad one, or for
        // nothing.
        std::filesystem::remove(db.databasePath());
        const bool folder = c.bytes == "/";
        if (folder)
            std::filesystem::create_directory(db.databasePath());
        else if (!c.bytes.empty())
            writeAll(db.databasePath(), c.bytes);
        const Error e = openError(db);
        EXPECT_NE(e.description().find(c.says), std::string::npos) << c.name << ": " << e.description();
        // Whatever stood at the path must be there unchanged. The missing case matters because
        // SQLite by default creates a file it doesn't find, which would leave an empty register
        // behind a mistyped path.
        if (folder)
            EXPECT_TRUE(std::filesystem::is_empty(db.databasePath())) << c.name;
        else if (c.bytes.empty())
            EXPECT_FALSE(std::filesystem::exists(db.databasePath())) << c.name;
        else
            EXPECT_EQ(readAll(db.databasePath()), c.bytes) << c.name;
    }
}

TEST(ConnectionTest, lockedDatabaseGivesAClearErrorAndStaysUnchanged)
{
    TestDatabase db(2);
    // The bytes are read before the holder opens the file and again after it closes. On POSIX
    // systems, closing any descriptor of a file drops the process's locks on it, so a read in
    // between could release the very lock under test.
    const std::string before = readAll(db.databasePath());
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(TestSupport::utf8(db.databasePath()).c_str(), &holder), SQLITE_OK);
    // Takes the exclusive lock at once rather than at the first write, and holds it until the
    // ROLLBACK below. Nothing is written meanwhile, so the file should match its earlier bytes.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Error e = openError(db);
    EXPECT_NE(e.description().find("занята другой программой"), std::string::npos) << e.description();
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(readAll(db.databasePath()), before);
}

TEST(ConnectionTest, workgroupStoresNoPasswordAndRefusesOverwrite)
{
    TestDatabase db(0);
    const std::string text = readAll(db.workgroupPath());
    EXPECT_EQ(text.find(TestDatabase::password()), std::string::npos);
    // "$argon2" is how an encoded Argon2 hash begins, so the account is shown to be kept as a hash
    // and not just missing from the text.
    EXPECT_NE(text.find("$argon2"), std::string::npos);
    // Creating over an existing workgroup or database must throw; the comparison below shows that
    // the accounts already there survive the attempt.
    EXPECT_THROW(Workgroup::create(TestSupport::utf8(db.workgroupPath()), "x", "y", Workgroup::HashCost::Minimal),
                 Error);
    EXPECT_EQ(readAll(db.workgroupPath()), text);
    EXPECT_THROW(createDatabase(TestSupport::utf8(db.databasePath())), Error);
}

TEST(ConnectionTest, connectionTextNeedsTheJetProviderAndBothFiles)
{
    TestDatabase db(0);
    // One text for each thing that can be wrong: another provider with both files named, the right
    // provider with neither file, and text with no key=value pair at all.
    const char *texts[] = {
        "Provider=SQLOLEDB;Data Source=x;Jet OLEDB:System database=y",
        "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False",
        "garbage",
    };
    for (const char *t : texts) {
        Connection c;
        EXPECT_THROW(c.open(t, "tester", "secret", -1), Error) << t;
    }
}

} // namespace

namespace {

TEST(ConnectionTest, opensFilesInAFolderWithACyrillicNameOrASemicolon)
{
    TestDatabase scratch(0);
    // The paths go into the connection text unquoted, so a ";" in a folder's name is part of it.
    for (const char8_t *name : {u8"Приёмная комиссия", u8"база;2024", u8"a; b;"}) {
        // The char8_t name makes the path constructor read it as UTF-8 on every platform. The
        // folders lie inside the scratch folder, so they are removed along with it.
        const auto folder = scratch.folder() / std::filesystem::path(name);
        std::filesystem::create_directories(folder / "data");
        const std::string database = TestSupport::utf8(folder / "data" / "pk_base.mdb");
        const std::string workgroup = TestSupport::utf8(folder / "system.mdw");
        createDatabase(database);
        Workgroup::create(workgroup, "clerk", "пароль с пробелом", Workgroup::HashCost::Minimal);
        Connection c;
        c.open(TestSupport::connectionTextFor(folder / "data" / "pk_base.mdb", folder / "system.mdw"), "clerk",
               "пароль с пробелом");
        EXPECT_EQ(c.state(), Option::StateOpen) << database;
    }
}

} // namespace

// The databases' own messages are English; what reaches the user is Russian and keeps only the
// names and the query text the database quotes. The same table of cases holds on both backends.
struct StatementMessages : ::testing::TestWithParam<TestSupport::Backend> {};

TEST_P(StatementMessages, failingStatementsAreDescribedInRussian)
{
    struct Case {
        const char *name;
        const char *sql;
        const char *says; // may name tables and columns
        const char *kept; // quoted back from the statement; beside it and says no Latin text is allowed
    };
    // In unknownColumnOfInsert the table and column names are already part of the expected phrase,
    // so nothing is left to name as kept. Key 1 of duplicateKey is taken by the reference set,
    // while key 9 of readOnly is free, so only the read-only setting can refuse that row.
    const Case cases[] = {
        {"syntax", "SELEC 1", "синтаксическая ошибка в тексте запроса рядом с", "\"SELEC\""},
        {"incomplete", "SELECT * FROM abitur WHERE", "текст запроса не закончен", ""},
        {"unknownFunction", "SELECT nosuch(1)", "в базе нет функции", "nosuch"},
        {"unknownTable", "SELECT * FROM nosuch", "в базе нет таблицы", "nosuch"},
        {"unknownColumnOfInsert", "INSERT INTO facultet (nosuch) VALUES (1)", "в таблице facultet нет поля nosuch.",
         ""},
        {"duplicateKey", "INSERT INTO facultet VALUES (1, 'Второй')", "уже есть в другой записи", "facultet.kod_fac"},
        {"readOnly", "INSERT INTO facultet VALUES (9, 'Девятый')", "только для чтения", ""},
    };
    TestDatabase db(25, true, GetParam());
    for (const Case &c : cases) {
        // A new connection for each case keeps the read-only setting, which belongs to the
        // session, away from the other cases.
        Connection cn;
        db.open(cn);
        // The server's setting governs transactions begun after it, so it is sent as a statement
        // of its own before the INSERT.
        if (std::string(c.name) == "readOnly")
            cn.execute(GetParam() == TestSupport::Backend::Server ? "SET default_transaction_read_only = on"
                                                                  : "PRAGMA query_only = 1");
        try {
            cn.execute(c.sql);
            ADD_FAILURE() << c.name << ": the statement ran";
        } catch (const Error &e) {
            std::string text = e.description();
            const auto says = text.find(c.says);
            EXPECT_NE(says, std::string::npos) << c.name << ": " << text;
            // The expected phrase and then the quoted part are cut out of the message; what
            // remains must hold no Latin letter. A leftover English word from the database is
            // caught this way without listing the possible ones.
            if (says != std::string::npos)
                text.erase(says, std::string(c.says).size());
            if (const std::string kept = c.kept; !kept.empty()) {
                const auto at = text.find(kept);
                EXPECT_NE(at, std::string::npos) << c.name << ": " << text;
                if (at != std::string::npos)
                    text.erase(at, kept.size());
            }
            // Testing single bytes is enough: in UTF-8 every byte of a Cyrillic letter lies
            // outside the ASCII range and can't pass for a Latin one.
            const bool latin = std::any_of(
                text.begin(), text.end(), [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); });
            EXPECT_FALSE(latin) << c.name << ": " << e.description();
        }
    }
}

// The backend's name ends the test's name, as in ".../File" and ".../Server". GoogleTest allows
// only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Backends, StatementMessages,
                         ::testing::Values(TestSupport::Backend::File, TestSupport::Backend::Server),
                         [](const auto &info) { return std::string(TestSupport::backendName(info.param)); });

namespace {

TEST(ConnectionTest, cyrillicUserNamesIgnoreLetterCase)
{
    TestDatabase db(0);
    // Workgroup::create refuses an existing file, so the fixture's own has to go first.
    std::filesystem::remove(db.workgroupPath());
    Workgroup::create(TestSupport::utf8(db.workgroupPath()), "Секретарь", "пароль", Workgroup::HashCost::Minimal);
    Connection c;
    // Folding case for ASCII letters alone would leave these two spellings different and refuse
    // the account.
    c.open(db.connectionText(), "СЕКРЕТАРЬ", "пароль", -1);
    EXPECT_EQ(c.state(), Option::StateOpen);
}

} // namespace

#if defined(__linux__)
// A desk on a register file never maps libpq (nor OpenSSL, Kerberos and LDAP behind it): the
// server library is loaded when the first server connection is made.
TEST(ConnectionTest, aRegisterFileNeverLoadsTheServerLibrary)
{
    // On Linux /proc/self/maps lists the files mapped into the whole process, shared libraries
    // among them. The search stops at ".so", so a version suffix after it doesn't matter.
    const auto libpqMapped = [] {
        const std::string maps = readAll("/proc/self/maps");
        return maps.find("/libpq.so") != std::string::npos;
    };
    // The backend is named outright because the default may be the server, which would load the
    // library.
    TestDatabase db{25, true, TestSupport::Backend::File};
    Connection c;
    c.open(db.connectionText(), TestDatabase::user(), TestDatabase::password(), -1);
    Recordset rs;
    // Reading through to the last row shows that ordinary work with the register, and not just
    // opening it, does without the library.
    rs.open("select * from abitur order by kod_id", c, Option::OpenDynamic, Option::LockOptimistic, Option::CmdText);
    rs.moveLast();
    EXPECT_EQ(rs.recordCount(), 25);
    EXPECT_FALSE(libpqMapped());
}
#endif
