/*
 * Checks the small pieces that start-up relies on: joining the program folder with a relative
 * path, the connection text built from two paths, the account kept in the settings file, and Qt's
 * button texts in Russian. The account test writes and reads a real INI file in a temporary
 * folder, because the permissions of that file are part of what is checked.
 */
#include "app/Account.h"
#include "app/ProgramPaths.h"
#include "store/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace App;

namespace {

// The separator is passed in, so both path styles are tested on one platform. "/" with
// "data\pk_base.mdb" gives "/data/pk_base.mdb": the inner backslash is converted and the root's
// slash is not doubled.
TEST(ProgramPathsTest, joinsWithExactlyOneSeparator)
{
    struct Case {
        QString folder, relative;
        QChar sep;
        QString joined;
    } cases[] = {
        {"C:\\Kerlan", "data\\pk_base.mdb", '\\', "C:\\Kerlan\\data\\pk_base.mdb"},
        {"C:\\", "data\\pk_base.mdb", '\\', "C:\\data\\pk_base.mdb"},
        {"C:\\", "system.mdw", '\\', "C:\\system.mdw"},
        {"/opt/kerlan", "data\\pk_base.mdb", '/', "/opt/kerlan/data/pk_base.mdb"},
        {"/", "data\\pk_base.mdb", '/', "/data/pk_base.mdb"},
        {"/opt/kerlan/", "system.mdw", '/', "/opt/kerlan/system.mdw"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(joinProgramPath(c.folder, c.relative, c.sep), c.joined) << c.folder.toStdString();
    EXPECT_EQ(connectionText("D", "W"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=D;Persist Security Info=False;"
              "Jet OLEDB:System database=W");
}

TEST(AccountTest, readsTheAccountOnlyFromAPrivateSettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Kerlan.conf");
    {
        QSettings s(path, QSettings::IniFormat);
        EXPECT_THROW(readAccount(s), Store::Error); // not set up
        writeAccount(s, "clerk", "pa ss");
    }
    // The first QSettings has gone out of scope by now, which writes its changes to disk, so this
    // one reads the file.
    QSettings s(path, QSettings::IniFormat);
    const Account a = readAccount(s);
    EXPECT_EQ(a.user, "clerk");
    EXPECT_EQ(a.password, "pa ss");
#ifndef Q_OS_WIN
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    try {
        // The same object was accepted a moment ago, so the permissions are looked at on each
        // read.
        readAccount(s);
        ADD_FAILURE() << "a settings file readable by others was accepted";
    } catch (const Store::Error &e) {
        EXPECT_NE(e.description().find("доступен другим пользователям"), std::string::npos);
    }
#endif
}

TEST(TranslationsTest, qtButtonsReadInRussian)
{
    // translate returns its source text when no translator is installed, so this passes only if
    // the test program has installed the Russian translations beforehand.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Да");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Нет");
}

} // namespace
