// Failures of the database file and its folder at open and while open, told as what they are.
#include "store/Connection.h"
#include "store/Error.h"
#include "store/Workgroup.h"
#include "store/testing/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Store;

namespace {

// A program folder that another user can reach (the permission cases run as that user).
struct Folder {
    std::filesystem::path root;
    Folder()
    {
        // mkdtemp writes the name it chose over the X's, so it needs a buffer that can be changed.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kerlan-open-XXXXXX").string();
#ifndef _WIN32
        root = mkdtemp(tmpl.data());
        // mkdtemp makes the folder for its owner alone; without wider rights the other user would
        // fail here, before reaching the file under test.
        chmod(root.c_str(), 0777);
#else
        root = std::filesystem::temp_directory_path() / "kerlan-open";
        std::filesystem::create_directories(root);
#endif
        std::filesystem::create_directory(root / "data");
        createDatabase((root / "data" / "pk_base.mdb").string());
        Workgroup::create((root / "system.mdw").string(), "clerk", "pw", Workgroup::HashCost::Minimal);
    }
    ~Folder()
    {
        std::filesystem::remove_all(root);
    }
    std::filesystem::path database() const
    {
        return root / "data" / "pk_base.mdb";
    }
    std::string text() const
    {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + database().string() +
               ";Persist Security Info=False;Jet OLEDB:System database=" + (root / "system.mdw").string();
    }
};

// Gives plain text, "opened" on success, so that the result can be returned through asOrdinaryUser
// and searched like any message. The connection closes before the function returns.
std::string openError(const Folder &f)
{
    try {
        Connection c;
        c.open(f.text(), "clerk", "pw");
    } catch (const Error &e) {
        return e.description();
    }
    return "opened";
}

#ifndef _WIN32
// Leaves a write cut short in the database: a transaction that has reached the file, and its journal.
void leaveHotJournal(const std::filesystem::path &database)
{
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open(database.c_str(), &db);
        // With a cache of two pages SQLite has to spill changed pages into the database file
        // before any commit, and it writes the journal ahead of them. The 3000 rows of 200
        // characters, some 600 KB, make sure of that.
        sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN IMMEDIATE; CREATE TABLE filler(t);", nullptr, nullptr, nullptr);
        for (int i = 0; i < 3000; ++i)
            sqlite3_exec(db, "INSERT INTO filler VALUES (hex(randomblob(100)))", nullptr, nullptr, nullptr);
        _exit(0); // no commit, no rollback, no close
    }
    // Waits until the child is gone: its locks go with it, and the journal is left with no living
    // owner.
    waitpid(pid, nullptr, 0);
}

TEST(OpenFailureTest, filesAndFoldersWithoutRightsAreNamed)
{
    {
        Folder f;
        // Only the owner may read the file now, so the ordinary user is refused by the file itself
        // and not by its folder.
        chmod(f.database().c_str(), 0600);
        const std::string e = TestSupport::asOrdinaryUser([&] { return openError(f); });
        EXPECT_NE(e.find("Нет доступа на чтение к файлу базы данных"), std::string::npos) << e;
    }
    {
        Folder f;
        leaveHotJournal(f.database());
        // Without a journal the rest would test an ordinary open, so the case stops here.
        ASSERT_TRUE(std::filesystem::exists(f.database().string() + "-journal"));
        chmod(f.database().c_str(), 0666);
        chmod((f.database().string() + "-journal").c_str(), 0666);
        chmod((f.root / "system.mdw").c_str(), 0644);
        // The file and its journal stay writable, but deleting a file needs write rights on its
        // folder. The rollback therefore can't be finished, and that alone should make this open
        // fail.
        chmod((f.root / "data").c_str(), 0555);
        const std::string e = TestSupport::asOrdinaryUser([&] { return openError(f); });
        EXPECT_NE(e.find("не была завершена"), std::string::npos) << e;
        EXPECT_NE(e.find("Журнал не удаляйте"), std::string::npos) << e;
        // The failure must not be passed off as a mistake in a query's text.
        EXPECT_EQ(e.find("тексте запроса"), std::string::npos) << e;
        // Opened where it can be written, the register is put back and opens.
        chmod((f.root / "data").c_str(), 0777);
        // Runs as the test's own user. Opening rolls the cut-short write back and removes the
        // journal, which the next line checks.
        EXPECT_EQ(openError(f), "opened");
        EXPECT_FALSE(std::filesystem::exists(f.database().string() + "-journal"));
    }
}
#endif

TEST(OpenFailureTest, aDatabaseMovedOrReplacedWhileOpenIsNamedSoOnTheNextWrite)
{
    for (const bool replaced : {false, true}) {
        Folder f;
        Connection c;
        c.open(f.text(), "clerk", "pw");
        // On POSIX an open descriptor follows a renamed file, so a write could land in moved.mdb
        // and look successful.
        std::filesystem::rename(f.database(), f.root / "moved.mdb");
        // The replacement is a copy with the same contents, so neither the path's existence nor
        // the data gives the swap away.
        if (replaced)
            std::filesystem::copy_file(f.root / "moved.mdb", f.database());
        try {
            c.execute("INSERT INTO facultet (kod_fac, facultet) VALUES (9, 'x')");
            ADD_FAILURE() << "a write into a moved file was reported as done";
        } catch (const Error &e) {
            EXPECT_NE(e.description().find("удалён, перемещён или заменён"), std::string::npos) << e.description();
            // SQLite reports a moved database as a kind of read-only error; passing that on would
            // send the user looking at file rights.
            EXPECT_EQ(e.description().find("только для чтения"), std::string::npos) << e.description();
        }
    }
}

} // namespace
