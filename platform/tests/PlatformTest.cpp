/*
 * Checks two failure answers of the system services: a missing registry key gives a value marked
 * not found with empty text, and a missing program makes start() return false.
 */
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Platform;

TEST(PlatformTest, shouldFindNoValueUnderAKeyThatDoesNotExist)
{
    const RegistryValue value = systemRegistry()->getKeyValue(
        RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Kerlan\\NoSuchKey\\Anywhere"), QStringLiteral("PATH"));
    EXPECT_FALSE(value.found);
    EXPECT_TRUE(value.text.isEmpty());
}

TEST(PlatformTest, shouldReportAProgramThatCannotBeStarted)
{
    // A fresh temporary directory is empty, so the name below can match no file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(systemLauncher()->start(dir.filePath(QStringLiteral("no-such-program.exe"))));
}
