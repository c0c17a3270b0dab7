/*
 * Checks the order of lookups and the reporting of startSysInfo without touching the real registry
 * or starting a program. Scripted doubles record each registry read and start attempt, while the
 * file test is recorded and then run against a real temporary folder. Each test fills in registry
 * values, calls startSysInfo and compares the records, so both what was done and what was left
 * undone are visible.
 */
#include "info/SystemInfo.h"
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Info;
using Platform::RegistryRoot;
using Platform::RegistryValue;

namespace {

// A registry holding only the values a test puts in; it records every read.
class ScriptedRegistry : public Platform::Registry {
public:
    // The read is recorded before the lookup, so misses appear in reads as well. Keys of the map
    // have the form "key|value name".
    RegistryValue getKeyValue(RegistryRoot root, const QString &key, const QString &valueName) override
    {
        reads << key + QStringLiteral("|") + valueName;
        if (root != RegistryRoot::LocalMachine || !values.contains(key + "|" + valueName))
            return {};
        return {true, values.value(key + "|" + valueName)};
    }
    QMap<QString, QString> values;
    QStringList reads;
};

// Attempts are recorded even when succeeds is false, so a failed start can be told from one that
// was not tried.
class ScriptedLauncher : public Platform::ProgramLauncher {
public:
    bool start(const QString &program) override
    {
        started << program;
        return succeeds;
    }
    bool succeeds = true;
    QStringList started;
};

struct SystemInfoTest : ::testing::Test {
    ScriptedRegistry registry;
    ScriptedLauncher launcher;
    TestSupport::ScriptedMessageBox box;
    QStringList fileTests;
    // The platform holds references to the doubles and must be declared after them. The lambda
    // captures the fixture to note each tested path.
    SystemInfoPlatform platform{registry, launcher, [this](const QString &path) {
                                    fileTests << path;
                                    return Info::fileExists(path);
                                }};
    QTemporaryDir folder;

    const QString ownKey = kMsinfoKey + "|PATH";
    const QString toolsKey = kSharedToolsKey + "|MSINFO";
    QString programInFolder() const { return folder.path() + QDir::separator() + "MSINFO32.EXE"; }
    // An empty file is enough, since only its existence is tested. It is closed when the function
    // returns.
    void createProgramFile() const
    {
        QFile file(programInFolder());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

} // namespace

// Both values are registered, so the single read proves that the first one takes precedence.
TEST_F(SystemInfoTest, shouldStartTheRegisteredProgramWithoutReadingTheSharedToolsFolder)
{
    registry.values[ownKey] = "C:\\Tools\\msinfo32.exe";
    registry.values[toolsKey] = folder.path();
    startSysInfo(platform, box);
    EXPECT_EQ(launcher.started, QStringList{"C:\\Tools\\msinfo32.exe"});
    EXPECT_EQ(registry.reads, QStringList{ownKey});
    EXPECT_TRUE(fileTests.isEmpty());
    EXPECT_TRUE(box.shown().empty());
}

// Runs twice on one fixture, first without and then with the file. The first run starts nothing,
// so the final list of starts belongs to the second run alone.
TEST_F(SystemInfoTest, shouldStartTheProgramOfTheSharedToolsFolderOnlyWhenItsFileExists)
{
    registry.values[toolsKey] = folder.path();
    startSysInfo(platform, box);
    EXPECT_EQ(registry.reads, (QStringList{ownKey, toolsKey}));
    EXPECT_EQ(fileTests, QStringList{programInFolder()});
    EXPECT_TRUE(launcher.started.isEmpty());
    EXPECT_EQ(box.texts(), QStringList{kSysInfoUnavailable});

    box.clear();
    createProgramFile();
    startSysInfo(platform, box);
    EXPECT_EQ(launcher.started, QStringList{programInFolder()});
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(SystemInfoTest, shouldSayUnavailableWithoutIconWhenNeitherValueIsRegistered)
{
    startSysInfo(platform, box);
    EXPECT_TRUE(launcher.started.isEmpty());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, kSysInfoUnavailable);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_EQ(box.shown()[0].icon, App::MsgIcon::None);
    EXPECT_EQ(box.shown()[0].buttons, App::MsgButtons::Ok);
}

// Covers a failed start by either route. The registered path is removed before the second run, or
// the folder would not be reached.
TEST_F(SystemInfoTest, shouldSayUnavailableWhenTheProgramCannotBeStarted)
{
    launcher.succeeds = false;
    registry.values[ownKey] = "C:\\Tools\\msinfo32.exe";
    startSysInfo(platform, box);
    EXPECT_EQ(box.texts(), QStringList{kSysInfoUnavailable});

    box.clear();
    registry.values.remove(ownKey);
    registry.values[toolsKey] = folder.path();
    createProgramFile();
    startSysInfo(platform, box);
    // One attempt from each run: the launcher's record is not cleared in between.
    EXPECT_EQ(launcher.started.size(), 2);
    EXPECT_EQ(box.texts(), QStringList{kSysInfoUnavailable});
}
