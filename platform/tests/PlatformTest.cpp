/*
 * Checks the platform layer against the real system. Two cases ask for something absent, a
 * registry key and a program, and expect a plain negative result. The library case gives lists of
 * names, first with none that can load and then with a missing name ahead of a real one.
 */
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"
#include "platform/SharedLibrary.h"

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
    // The directory is freshly made and empty, so the program's path is sure not to exist.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(systemLauncher()->start(dir.filePath(QStringLiteral("no-such-program.exe"))));
}

// A library that is missing is not loaded and the error names every name tried; a present one
// gives its functions and none it lacks.
TEST(SharedLibraryTest, loadsTheFirstLibraryFoundAndNamesEveryOneTriedWhenNoneIs)
{
    const Platform::SharedLibrary missing({"libkerlan-no-such-library.so.1", "kerlan-nor-this.dll"});
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(missing.error().find("libkerlan-no-such-library.so.1"), std::string::npos) << missing.error();
    EXPECT_NE(missing.error().find("kerlan-nor-this.dll"), std::string::npos) << missing.error();
    EXPECT_EQ(missing.resolve("strlen"), nullptr);
#if defined(_WIN32)
    // The missing name comes first, so loading succeeds only if the search goes on to the second
    // name.
    const Platform::SharedLibrary present({"kerlan-no-such-library.dll", "kernel32.dll"});
    const char *const function = "GetTickCount";
#else
    const Platform::SharedLibrary present({"libkerlan-no-such-library.so.1", "libc.so.6"});
    const char *const function = "strlen";
#endif
    ASSERT_TRUE(present.loaded()) << present.error();
    EXPECT_TRUE(present.error().empty());
    EXPECT_NE(present.resolve(function), nullptr);
    EXPECT_EQ(present.resolve("kerlan_no_such_function"), nullptr);
}
