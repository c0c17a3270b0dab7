// Saving: the file appears whole or not at all, a file held open elsewhere gives 5356 and is left
// alone, and becoming visible opens the saved file.

#include "TestSupport.h"
#include "errors/Error.h"
#include "platform/FileLock.h"
#include "word/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace WordTest;

namespace {

// Checks what saving does to the folder and to the document's state: lock files, replacement,
// failures, killed writers and opening in the viewer. The Save fixture holds a short document and
// a temporary folder; saveError turns a raised error into its number, and entries shows what is
// left on disk. HeldOpen repeats one test over the kinds of lock. contentsOf returns an empty
// array for a file it cannot open, so it does not tell a missing file from an empty one.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed on return, so the bytes are in place for the next step. A failed ASSERT
// leaves only this helper; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class Save : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Word::Selection &sel = doc.activeWindow().selection();
        writeBlocks(sel, {{{QStringLiteral("Приказ"), Mark}, 14, false, 0}});
    }

    // Hidden entries are included, since names with a leading dot, such as LibreOffice's lock,
    // would otherwise go unseen. The list is sorted by name, so it can be compared directly.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Gives 0 when the save succeeds, and then leaves the description untouched. Exceptions of
    // other types pass through and fail the test.
    int saveError(const QString &path, std::string *description = nullptr)
    {
        try {
            doc.saveAs(path, 0);
        } catch (const Errors::Error &error) {
            if (description)
                *description = error.description();
            return error.number();
        }
        return 0;
    }

    // The order matters: the application takes a reference to the viewer, and doc refers to a
    // document made by the application, so they must be constructed in this order.
    QTemporaryDir dir;
    RecordingViewer viewer;
    Word::Application app{viewer};
    Word::Document &doc = app.documents().add();
};

struct HeldCase {
    const char *name;
    const char *target;
    const char *lock; // created beside the target; nullptr: the target itself is a folder
};

void PrintTo(const HeldCase &c, std::ostream *out)
{
    *out << c.name;
}

// Adds the parameter to the fixture here only, so the plain Save tests can keep using TEST_F.
class HeldOpen : public Save, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldOpen, raises5356AndWritesNothing)
{
    const QString target = dir.filePath(QString::fromUtf8(GetParam().target));
    if (GetParam().lock) {
        writeFile(target, "old contents");
        writeFile(dir.filePath(QString::fromUtf8(GetParam().lock)), "owner");
    } else {
        // Opening a folder for writing fails even for root, who could still write to a read-only
        // file.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8(GetParam().target)));
    }
    // Taken after the lock and the target are set up, so a later difference can come only from the
    // save.
    const QStringList before = entries();

    EXPECT_TRUE(Word::isHeldOpen(target));
    EXPECT_EQ(saveError(target), 5356);
    EXPECT_EQ(entries(), before); // no temporary file left behind
    if (GetParam().lock) {
        EXPECT_EQ(contentsOf(target), "old contents");
    }
    // A failed save must not give the document a name.
    EXPECT_TRUE(doc.fullName().isEmpty());
}

// The owner names show three rules: "~$" replaces the first two characters of Result00042, only
// the first of the seven-character Result7, and is simply put before the short name a.
INSTANTIATE_TEST_SUITE_P(Locks, HeldOpen,
                         ::testing::Values(HeldCase{"WordOwnerFileOfALongName", "Result00042.doc", "~$sult00042.doc"},
                                           HeldCase{"WordOwnerFileOfAShortName", "a.doc", "~$a.doc"},
                                           HeldCase{"WordOwnerFileOfASevenCharacterName", "Result7.doc",
                                                    "~$esult7.doc"},
                                           HeldCase{"LibreOfficeLockFile", "Result0007.doc", ".~lock.Result0007.doc#"},
                                           HeldCase{"TargetCannotBeOpenedForWriting", "Result0007.doc", nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Save, lockOfAnotherFileDoesNotHoldThisOne)
{
    // These locks belong to Result0008.doc and Result0009.doc; a check that looked for just any
    // lock in the folder would refuse the save.
    writeFile(dir.filePath(QStringLiteral("~$sult0008.doc")), "owner");
    writeFile(dir.filePath(QStringLiteral(".~lock.Result0009.doc#")), "owner");
    EXPECT_EQ(saveError(dir.filePath(QStringLiteral("Result0007.doc"))), 0);
}

TEST_F(Save, replacesAnExistingFileThatIsNotHeld)
{
    const QString target = dir.filePath(QStringLiteral("Result0007.doc"));
    writeFile(target, "old contents");
    doc.saveAs(target, 0);
    const ReadDocument read = readDocument(readFile(target.toStdString()));
    // The written paragraph and the document's final one after its mark.
    ASSERT_EQ(read.paragraphs.size(), 2u);
    EXPECT_EQ(read.paragraphs[0].text, u"Приказ");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Result0007.doc")});
    EXPECT_EQ(doc.fullName(), target);
}

TEST_F(Save, failedSaveLeavesNoFile)
{
    // An ordinary file used below as if it were a folder in the path.
    writeFile(dir.filePath(QStringLiteral("plain-file")), "x");
    // The message says why, so that the user knows what to mend.
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing/Result0007.doc")), "папки " + dir.filePath("missing") + " нет"},
        {dir.filePath(QStringLiteral("plain-file/Result0007.doc")),
         dir.filePath("plain-file") + " — это файл, а не папка"},
    };
    for (const auto &c : cases) {
        std::string description;
        EXPECT_EQ(saveError(c.path, &description), 5903) << c.path.toStdString();
        EXPECT_EQ(QString::fromStdString(description),
                  "Не удалось записать файл " + QDir::toNativeSeparators(c.path) + ": " + c.reason + ".");
        EXPECT_FALSE(QFile::exists(c.path));
    }
    EXPECT_EQ(entries(), QStringList{QStringLiteral("plain-file")});
    EXPECT_TRUE(doc.fullName().isEmpty());
}

#ifndef _WIN32
// Saves killed at random moments leave their temporary files; the next save into the folder removes
// them, but never the one a running save is filling.
TEST_F(Save, theNextSaveRemovesWhatKilledSavesLeftButNotARunningOnesFile)
{
    // 2 MB per save, so that a kill has a fair chance of landing in the middle of a write.
    const std::vector<std::uint8_t> bytes(2 << 20, 0x5a);
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The child loops until it is killed, so it does not return into the test and run the
            // fixture's cleanup on the shared folder.
            for (;;)
                Word::saveDocumentFile(dir.filePath(QStringLiteral("Result0001.doc")), bytes);
        }
        // Up to 20 ms; the fixed seed repeats the same series of delays on each run.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(pid, SIGKILL);
        // Waits until the child is gone, so none of these writers is still running when the next
        // save cleans up.
        waitpid(pid, nullptr, 0);
    }
    const QString running = dir.filePath(QStringLiteral("Result0002.doc.saving-abc123"));
    writeFile(running, "being written");
    // Held in a variable so that the mark still stands while the save below runs.
    const auto writing = Platform::FileLock::markWriting(running.toStdString());
    ASSERT_TRUE(writing);
    // Begins with a document's name but lacks the ".saving-" part, so the cleanup must leave it.
    writeFile(dir.filePath(QStringLiteral("Result0001.doc.backup")), "the clerk's own");
    EXPECT_EQ(saveError(dir.filePath(QStringLiteral("Result0003.doc"))), 0);
    QStringList expected{QStringLiteral("Result0001.doc.backup"), QStringLiteral("Result0002.doc.saving-abc123"),
                         QStringLiteral("Result0003.doc")};
    QStringList seen = entries();
    // Whether this file exists depends on whether one of the killed children finished a save, so
    // it is left out of the comparison.
    seen.removeAll(QStringLiteral("Result0001.doc"));
    EXPECT_EQ(seen, expected);
}
#endif

TEST_F(Save, becomingVisibleOpensTheLastSavedFileOnce)
{
    app.setVisible(false);
    app.setVisible(true); // nothing saved yet: nothing to open
    EXPECT_TRUE(viewer.opened.isEmpty());
    app.setVisible(false);

    // Both saves happen while hidden; only the second path is opened, and the repeated
    // setVisible(true) opens nothing more.
    doc.saveAs(dir.filePath(QStringLiteral("Result0001.doc")), 0);
    doc.saveAs(dir.filePath(QStringLiteral("Result0002.doc")), 0);
    app.setVisible(true);
    app.setVisible(true);
    EXPECT_EQ(viewer.opened, QStringList{dir.filePath(QStringLiteral("Result0002.doc"))});
    EXPECT_TRUE(app.visible());
}

} // namespace
