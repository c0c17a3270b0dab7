// Safety copies of a register, its check at open, and a damaged register that takes no changes.
#include "platform/FileLock.h"
#include "store/Connection.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "store/SafetyCopies.h"
#include "store/testing/KilledRestore.h"
#include "store/testing/OrdinaryUser.h"
#include "store/testing/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Store;
using TestSupport::TestDatabase;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they lie on disk, with no newline translation. A file that can't
// be opened gives an empty string, so two missing files would compare as equal.
std::string bytesOf(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 4 KB of random bytes over the page in the middle of the file.
void damageTheMiddle(const fs::path &file, unsigned seed)
{
    // The start is rounded down to a multiple of 4096: a file of 1,000,000 bytes has its half at
    // 500,000, and 500,000 / 4096 * 4096 gives 499,712. For a file of at least 4096 bytes the
    // noise ends inside it, so its size stays the same.
    const auto size = fs::file_size(file);
    const std::uintmax_t at = (size / 2) / 4096 * 4096;
    // A given seed yields the same noise on every run, so a failure can be repeated from the seed
    // in its message.
    std::mt19937 random(seed);
    std::string noise(4096, '\0');
    for (char &c : noise)
        c = static_cast<char>(random());
    // Opening for both reading and writing keeps the existing content; std::ios::out alone would
    // truncate the file to nothing first.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

// Local time, as std::mktime reads it. Years count from 1900 and months from 0, so December 2026
// becomes 126 and 11; the -1 leaves it to the library whether summer time applies.
std::time_t at(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

long long applicants(const TestDatabase &db)
{
    Connection c;
    db.open(c);
    Recordset rs;
    rs.open("select * from abitur", c, Store::Option::OpenStatic, Store::Option::LockReadOnly, Store::Option::CmdText);
    return rs.recordCount();
}

TEST(SafetyCopyTest, aDamagedRegisterOpensForReadingRefusesChangesAndNamesTheNewestCopy)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        TestDatabase db(3000);
        const std::string database = TestSupport::utf8(db.databasePath());
        const std::string folder = safetyCopiesFolder(database);
        // Two copies a day apart give the damage message a choice; only the path of the later one
        // is kept to compare with it.
        writeSafetyCopy(database, folder, at(2026, 12, 20, 9, 0, 0));
        const std::string newest = writeSafetyCopy(database, folder, at(2026, 12, 21, 9, 0, 0));
        {
            // The same file opens with an empty damage() before the noise is written, so the text
            // found later comes from the noise. The scope ends this connection before the file is
            // changed under it.
            Connection sound;
            db.open(sound);
            EXPECT_EQ(sound.damage(), "");
        }
        damageTheMiddle(db.databasePath(), seed);
        // Taken after the damage, so the comparison at the end is with the damaged file and not
        // with the sound one.
        const std::string before = bytesOf(db.databasePath());

        Connection c;
        db.open(c);
        // Opening does not throw on a damaged file; the fault is reported as text through
        // damage(), and reading stays possible.
        const std::string damage = c.damage();
        EXPECT_NE(damage.find("повреждён"), std::string::npos) << seed << ": " << damage;
        EXPECT_NE(damage.find(newest), std::string::npos) << damage;
        EXPECT_NE(damage.find("kerlan-initdb --restore"), std::string::npos) << damage;
        for (const char *change : {"INSERT INTO facultet (kod_fac, facultet) VALUES (9, 'x')",
                                   "UPDATE abitur SET kol_bal = 1", "DELETE FROM spec"}) {
            try {
                c.execute(change);
                // ADD_FAILURE records the failure without throwing, so the catch below doesn't see
                // it and the remaining changes are still tried.
                ADD_FAILURE() << "a change into a damaged register was taken: " << change;
            } catch (const Error &e) {
                EXPECT_EQ(e.number(), ErrorNumber::DatabaseDamaged) << e.description();
                EXPECT_EQ(e.description(), damage);
            }
        }
        // Closed before the bytes are read, so that a write put off until closing would show too.
        c.close();
        EXPECT_EQ(bytesOf(db.databasePath()), before) << "the damaged file was written to";
    }
}

TEST(SafetyCopyTest, copiesAreNamedByTimeListedNewestFirstAndTheDailyOneKeepsFourteen)
{
    TestDatabase db(20);
    const std::string database = TestSupport::utf8(db.databasePath());
    const std::string folder = safetyCopiesFolder(database);
    EXPECT_EQ(fs::path(folder), db.folder() / "backup");
    EXPECT_TRUE(safetyCopies(folder).empty());

    const std::string first = dailySafetyCopy(database, at(2026, 12, 1, 8, 30, 5));
    EXPECT_EQ(fs::path(first).filename(), "pk_base-20261201-083005.mdb");
    EXPECT_NO_THROW(checkRegisterFile(first));
    EXPECT_EQ(dailySafetyCopy(database, at(2026, 12, 1, 17, 0, 0)), "") << "a second copy on one day";
    // Files that are not whole copies never count.
    std::ofstream(fs::path(folder) / "pk_base-20261231-000000.mdb.partial") << "cut short";
    std::ofstream(fs::path(folder) / "notes.txt") << "x";
    for (int day = 2; day <= 20; ++day)
        EXPECT_NE(dailySafetyCopy(database, at(2026, 12, day, 8, 0, 0)), "");
    std::vector<std::string> copies = safetyCopies(folder);
    ASSERT_EQ(copies.size(), 14u);
    EXPECT_EQ(fs::path(copies.front()).filename(), "pk_base-20261220-080000.mdb");
    EXPECT_EQ(fs::path(copies.back()).filename(), "pk_base-20261207-080000.mdb");

    // Copies made by hand are named apart, listed among the others, and never pruned; a day with
    // only a hand copy still gets its daily one.
    const std::string byHand = writeSafetyCopy(database, folder, at(2026, 12, 3, 12, 0, 0));
    EXPECT_EQ(fs::path(byHand).filename(), "pk_base-20261203-120000-manual.mdb");
    const std::string todayByHand = writeSafetyCopy(database, folder, at(2026, 12, 21, 7, 0, 0));
    EXPECT_EQ(safetyCopies(folder).front(), todayByHand);
    EXPECT_NE(dailySafetyCopy(database, at(2026, 12, 21, 8, 0, 0), 3), "");
    copies = safetyCopies(folder);
    ASSERT_EQ(copies.size(), 5u);
    EXPECT_EQ(fs::path(copies[0]).filename(), "pk_base-20261221-080000.mdb");
    EXPECT_EQ(copies[1], todayByHand);
    EXPECT_EQ(copies.back(), byHand);

    // Never over the database, never into its own folder.
    EXPECT_THROW(writeSafetyCopy(database, TestSupport::utf8(db.databasePath().parent_path()), std::time(nullptr)),
                 Error);
}

TEST(SafetyCopyTest, restorePutsACheckedCopyBackOnlyWhileNoProgramHasTheRegisterOpen)
{
    TestDatabase db(10);
    const std::string database = TestSupport::utf8(db.databasePath());
    const std::string copy = writeSafetyCopy(database, safetyCopiesFolder(database), at(2026, 12, 1, 8, 0, 0));
    // Emptied after the copy was made, so a count of 0 means the register was left alone and 10
    // means the copy is back.
    db.exec("DELETE FROM abitur");
    ASSERT_EQ(applicants(db), 0);

    // A damaged copy, and a file that is not a register, are refused; the database stays as it is.
    const fs::path damaged = db.folder() / "damaged.mdb";
    fs::copy_file(copy, damaged);
    damageTheMiddle(damaged, 7);
    std::ofstream(db.folder() / "letter.mdb") << "письмо";
    for (const fs::path &bad : {damaged, db.folder() / "letter.mdb", db.folder() / "missing.mdb"}) {
        EXPECT_THROW(restoreSafetyCopy(TestSupport::utf8(bad), database, std::time(nullptr)), Error) << bad;
        // Counted after each refusal, to show that the bad file was rejected before it replaced
        // anything.
        EXPECT_EQ(applicants(db), 0);
    }
    {
        // Held open during the attempt and released at the end of the scope, without which the
        // real restore below would be refused as well.
        Connection open;
        db.open(open);
        try {
            restoreSafetyCopy(copy, database, std::time(nullptr));
            ADD_FAILURE() << "restored under an open program";
        } catch (const Error &e) {
            EXPECT_NE(e.description().find("открыт программой"), std::string::npos) << e.description();
        }
    }
    // The path returned names a file that remains after the restore and must itself pass the
    // register check.
    const std::string kept = restoreSafetyCopy(copy, database, at(2026, 12, 2, 8, 0, 0));
    EXPECT_EQ(applicants(db), 10);
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_NO_THROW(checkRegisterFile(kept));
}

#ifndef _WIN32
// The copying process killed at random moments: the database stays whole and unchanged, and every
// file that carries a copy's name is a whole, sound copy.
TEST(SafetyCopyTest, killingTheCopyAtRandomMomentsLeavesTheDatabaseAndTheLastGoodCopyIntact)
{
    TestDatabase db(3000);
    const std::string database = TestSupport::utf8(db.databasePath());
    const std::string folder = safetyCopiesFolder(database);
    // Made before any process is killed; each round expects it still in the list.
    const std::string good = writeSafetyCopy(database, folder, at(2026, 12, 1, 8, 0, 0));
    const std::string before = bytesOf(db.databasePath());
    std::mt19937 random(13);
    for (int round = 0; round < 12; ++round) {
        const pid_t pid = fork();
        // The child must never leave this loop: past it, it would run the rest of the test and the
        // destructor of the parent's database. Hence the catch of everything, with SIGKILL as the
        // only way out.
        if (pid == 0) {
            for (int i = 0;; ++i) {
                try {
                    // The round gives the minute and the counter the second, so round 3 writes
                    // copies named 08:03:00 to 08:03:59 and then starts over on the same names.
                    writeSafetyCopy(database, folder, at(2026, 12, 2, 8, round, i % 60));
                } catch (...) {
                }
            }
        }
        // Up to 39,999 microseconds. The delays repeat from run to run, but how far the child gets
        // in that time does not.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(pid, SIGKILL);
        // Waits until the child is really gone, so nothing is still writing when the files are
        // compared, and no zombie is left.
        waitpid(pid, nullptr, 0);
        EXPECT_EQ(bytesOf(db.databasePath()), before) << "round " << round;
        const std::vector<std::string> copies = safetyCopies(folder);
        ASSERT_FALSE(copies.empty());
        EXPECT_NE(std::find(copies.begin(), copies.end(), good), copies.end());
        for (const std::string &copy : copies)
            EXPECT_NO_THROW(checkRegisterFile(copy)) << copy;
    }
    EXPECT_EQ(applicants(db), 3000);
}

unsigned modeOf(const fs::path &file)
{
    return static_cast<unsigned>(fs::status(file).permissions() & fs::perms::mask);
}

// A program folder the committee's group shares: the clerks' umask 007 must leave every register
// file writable for the group, which SQLite's own 0644 would not; a restore keeps the mode of the
// register it replaces, whoever runs it.
TEST(SafetyCopyTest, aRegisterItsCopiesAndARestoredRegisterAreWritableWhereTheUmaskAllows)
{
    struct Umask {
        mode_t before;
        explicit Umask(mode_t m) : before(umask(m)) {}
        ~Umask() { umask(before); }
    };
    const unsigned groupWritable = 0660;
    TestDatabase db(5);
    const std::string database = TestSupport::utf8(db.databasePath());
    std::string copy;
    {
        Umask shared(007);
        const fs::path made = db.folder() / "data" / "made.mdb";
        createDatabase(TestSupport::utf8(made));
        EXPECT_EQ(modeOf(made), groupWritable);
        copy = writeSafetyCopy(database, safetyCopiesFolder(database), at(2026, 12, 1, 8, 0, 0));
        EXPECT_EQ(modeOf(copy), groupWritable);
        const fs::path fresh = db.folder() / "elsewhere" / "pk_base.mdb";
        restoreSafetyCopy(copy, TestSupport::utf8(fresh), at(2026, 12, 1, 9, 0, 0));
        EXPECT_EQ(modeOf(fresh), groupWritable);
    }
    Umask administrator(022);
    fs::permissions(copy, fs::perms::owner_read);
    fs::permissions(db.databasePath(), static_cast<fs::perms>(groupWritable));
    restoreSafetyCopy(copy, database, at(2026, 12, 1, 10, 0, 0));
    EXPECT_EQ(modeOf(db.databasePath()), groupWritable);
    EXPECT_EQ(applicants(db), 5);
}
// A restore killed before each of its steps (every copy, rename and record): the register is
// always there and whole, and the next start names the interrupted restore and completes it (or,
// cut short before the copy was whole, keeps the register as it was and says so).
TEST(SafetyCopyTest, aRestoreKilledAtAnyStepIsCompletedOrUndoneByTheNextStart)
{
    for (int stopAt = 1;; ++stopAt) {
        TestDatabase db(10);
        const std::string database = TestSupport::utf8(db.databasePath());
        const std::string copy = writeSafetyCopy(database, safetyCopiesFolder(database), at(2026, 12, 1, 8, 0, 0));
        db.exec("DELETE FROM abitur WHERE kod_id > 3");
        // A journal of a write cut short beside the register, set aside with the replaced file.
        std::ofstream(db.databasePath().string() + "-journal", std::ios::binary);
        const bool killed = TestSupport::restoreKilledAtStep(copy, database, at(2026, 12, 2, 8, 0, 0), stopAt);
        ASSERT_TRUE(fs::exists(db.databasePath())) << "no register after a kill before step " << stopAt;

        const std::string told = finishInterruptedRestore(database);
        const long long count = applicants(db);
        if (!killed) {
            EXPECT_EQ(told, "");
            EXPECT_EQ(count, 10);
        } else if (stopAt <= 1 || told.find("пока копия записывалась") != std::string::npos) {
            EXPECT_EQ(count, 3) << "step " << stopAt << ": " << told;
        } else {
            EXPECT_NE(told.find("было прервано"), std::string::npos) << "step " << stopAt << ": " << told;
            EXPECT_NE(told.find("завершено"), std::string::npos) << "step " << stopAt << ": " << told;
            EXPECT_NE(told.find(copy), std::string::npos) << told;
            EXPECT_EQ(count, 10) << "step " << stopAt << ": " << told;
        }
        if (killed && stopAt > 1) {
            EXPECT_FALSE(told.empty()) << "step " << stopAt << " left nothing to say";
        }
        EXPECT_NO_THROW(checkRegisterFile(database)) << "step " << stopAt;
        EXPECT_EQ(finishInterruptedRestore(database), "") << "told twice";
        for (const auto &entry : fs::directory_iterator(db.databasePath().parent_path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".restor"), std::string::npos) << "left behind: " << name << " (step " << stopAt << ")";
            if (name.find(".before-restore-") != std::string::npos && name.find("-journal") == std::string::npos) {
                EXPECT_NO_THROW(checkRegisterFile(entry.path().string()));
            }
        }
        if (!killed)
            break;
        ASSERT_LT(stopAt, 30) << "the restore never ran to its end";
    }
}

// Killed copies leave their temporary files; the next copy removes those, never one that a running
// copy is writing.
TEST(SafetyCopyTest, theNextCopyRemovesWhatKilledCopiesLeftButNotWhatARunningOneWrites)
{
    TestDatabase db(3000);
    const std::string database = TestSupport::utf8(db.databasePath());
    const std::string folder = safetyCopiesFolder(database);
    std::mt19937 random(29);
    for (int round = 0; round < 200; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0;; ++i) {
                try {
                    writeSafetyCopy(database, folder, at(2026, 12, 3, round / 60, round % 60, i % 60));
                } catch (...) {
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    const auto partials = [&] {
        int n = 0;
        for (const auto &entry : fs::directory_iterator(folder))
            n += entry.path().extension() == ".partial";
        return n;
    };
    writeSafetyCopy(database, folder, at(2026, 12, 4, 8, 0, 0));
    EXPECT_EQ(partials(), 0);

    // One being written (its writer holds the copies' lock shared) is left alone.
    const auto writer = Platform::FileLock::tryTake(folder + "/copies.lock", Platform::FileLock::Kind::Shared);
    ASSERT_TRUE(writer);
    std::ofstream(fs::path(folder) / "pk_base-20261204-090000-manual.mdb.partial") << "being written";
    writeSafetyCopy(database, folder, at(2026, 12, 4, 9, 30, 0));
    EXPECT_EQ(partials(), 1);
}

// The description of the error what raises as a clerk would meet it (empty when none).
std::string firstErrorAsAClerk(const std::function<void()> &what)
{
    return TestSupport::asOrdinaryUser([&]() -> std::string {
        try {
            what();
        } catch (const std::exception &e) {
            return e.what();
        }
        return {};
    });
}

// Each fault a committee's folders can have, and the first words said of it: the real cause and the
// folder, never a copy's name for a folder that cannot be written, nor "Success".
TEST(SafetyCopyTest, eachFaultOfTheFoldersIsNamedWithItsCause)
{
    const bool root = geteuid() == 0;
    struct Case {
        const char *name;
        std::function<void(TestDatabase &)> arrange;
        std::function<void(TestDatabase &, const std::string &copy)> act;
        std::vector<std::string> said;
    } cases[] = {
        {"a restore into a data/ the clerk may not write",
         [](TestDatabase &db) { fs::permissions(db.databasePath().parent_path(), static_cast<fs::perms>(0555)); },
         [](TestDatabase &db, const std::string &copy) {
             restoreSafetyCopy(copy, TestSupport::utf8(db.databasePath()), std::time(nullptr));
         },
         {"нет прав на запись в папке", "/data ("}},
        {"a daily copy into a backup/ made by root",
         [root](TestDatabase &db) {
             fs::create_directory(db.folder() / "backup");
             fs::permissions(db.folder() / "backup", static_cast<fs::perms>(root ? 02755 : 02555));
         },
         [](TestDatabase &db, const std::string &) {
             dailySafetyCopy(TestSupport::utf8(db.databasePath()), at(2026, 12, 9, 8, 0, 0));
         },
         {"Не удалось создать файл копии", "нет прав на запись в папке", "/backup (", root ? "владелец root" : ""}},
        {"a copy into a read-only backup/",
         [](TestDatabase &db) {
             fs::create_directory(db.folder() / "backup");
             fs::permissions(db.folder() / "backup", static_cast<fs::perms>(0555));
         },
         [](TestDatabase &db, const std::string &) {
             writeSafetyCopy(TestSupport::utf8(db.databasePath()), TestSupport::utf8(db.folder() / "backup"),
                             at(2026, 12, 9, 8, 0, 0));
         },
         {"нет прав на запись в папке", "/backup (", "права 0555"}},
    };
    for (const Case &c : cases) {
        TestDatabase db(5);
        const std::string copy = writeSafetyCopy(TestSupport::utf8(db.databasePath()),
                                                 TestSupport::utf8(db.folder() / "copies"), at(2026, 12, 1, 8, 0, 0));
        // The clerk may read the register and the copy, and reach the folders.
        for (const fs::path &p : {db.folder(), db.folder() / "copies"})
            fs::permissions(p, static_cast<fs::perms>(0755));
        for (const fs::path &p : {db.databasePath(), fs::path(copy), db.workgroupPath()})
            fs::permissions(p, static_cast<fs::perms>(0644));
        c.arrange(db);
        const std::string said = firstErrorAsAClerk([&] { c.act(db, copy); });
        for (const std::string &words : c.said)
            EXPECT_NE(said.find(words), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(said.find("Success"), std::string::npos) << c.name << ": " << said;
        fs::permissions(db.databasePath().parent_path(), static_cast<fs::perms>(0755));
        if (fs::exists(db.folder() / "backup"))
            fs::permissions(db.folder() / "backup", static_cast<fs::perms>(0755));
    }
}

// Another program in the middle of a write: the copy says the register is busy, not that it is
// not a register.
TEST(SafetyCopyTest, aCopyOfARegisterAnotherProgramHoldsForWritingSaysItIsBusy)
{
    TestDatabase db(5);
    Connection other;
    db.open(other);
    other.execute("BEGIN EXCLUSIVE");
    other.execute("UPDATE abitur SET kol_bal = kol_bal + 1");
    try {
        writeSafetyCopy(TestSupport::utf8(db.databasePath()), TestSupport::utf8(db.folder() / "backup"),
                        at(2026, 12, 9, 8, 0, 0));
        ADD_FAILURE() << "copied a register in the middle of a write";
    } catch (const Error &e) {
        EXPECT_NE(e.description().find("занята другой программой"), std::string::npos) << e.description();
    }
}

// The copies folder made by an administrator (root) in a committee's shared program folder: the
// committee's group and its rights, so that every clerk's daily copy can be written there.
TEST(SafetyCopyTest, aCopiesFolderTakesTheGroupAndRightsOfTheProgramFolder)
{
    TestDatabase db(3);
    fs::permissions(db.folder(), static_cast<fs::perms>(02770));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(db.folder().c_str(), 0, 65534), 0);
    }
    const std::string copy =
        writeSafetyCopy(TestSupport::utf8(db.databasePath()), safetyCopiesFolder(TestSupport::utf8(db.databasePath())),
                        std::time(nullptr));
    struct stat program {
    }, backup{};
    ASSERT_EQ(stat(db.folder().c_str(), &program), 0);
    ASSERT_EQ(stat((db.folder() / "backup").c_str(), &backup), 0);
    EXPECT_EQ(backup.st_gid, program.st_gid);
    EXPECT_EQ(backup.st_mode & 02770, 02770u);
}
#endif

} // namespace
