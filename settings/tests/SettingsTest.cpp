#include "settings/Account.h"
#include "settings/DeskSettings.h"
#include "settings/InstallationSettings.h"
#include "settings/ProgramPaths.h"
#include "settings/ServerSettings.h"
#include "settings/testing/MemoryKeyring.h"
#include "store/Error.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Settings;

namespace {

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
    EXPECT_EQ(connectionText("D", "W"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=D;Persist Security Info=False;"
                                        "Jet OLEDB:System database=W");
}

TEST(AccountTest, readsTheAccountOnlyFromAPrivateSettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Kerlan.conf");
    {
        InstallationSettings s(dir.path(), path);
        EXPECT_THROW(readAccount(s), Store::Error); // not set up
        writeAccount(s, "clerk", "pa ss");
    }
    InstallationSettings s(dir.path(), path);
    const Account a = readAccount(s);
    EXPECT_EQ(a.user, "clerk");
    EXPECT_EQ(a.password, "pa ss");
    EXPECT_TRUE(a.origin.contains(QDir::toNativeSeparators(dir.path()))) << a.origin.toStdString();
#ifndef Q_OS_WIN
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    try {
        readAccount(s);
        ADD_FAILURE() << "a settings file readable by others was accepted";
    } catch (const Store::Error &e) {
        EXPECT_NE(e.description().find("доступен другим пользователям"), std::string::npos);
    }
#endif
}

// Two installations on one user account, and settings written before installations were kept apart.
TEST(InstallationSettingsTest, eachInstallationKeepsItsOwnAccountAndTheSharedOneIsStillRead)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    QDir(dir.path()).mkpath("demo");
    QDir(dir.path()).mkpath("second");
    QDir(dir.path()).mkpath("old");
    const QString demo = dir.filePath("demo"), second = dir.filePath("second"), old = dir.filePath("old");
    {
        // What the previous release wrote: the account at the top level of the store.
        QSettings shared(file, QSettings::IniFormat);
        shared.setValue("Workgroup/User", "olduser");
        shared.setValue("Workgroup/Password", "oldpass");
    }
    {
        InstallationSettings s(demo, file);
        writeAccount(s, "demo", "demo");
    }
    {
        InstallationSettings s(second, file);
        writeAccount(s, "clerk", "другой");
    }
    struct Case {
        QString folder;
        std::string user, password;
        bool own;
    } cases[] = {
        {demo, "demo", "demo", true},
        // The same folder through another spelling is the same installation.
        {dir.filePath("second/../demo/"), "demo", "demo", true},
        {second, "clerk", "другой", true},
        {old, "olduser", "oldpass", false},
        {dir.filePath("not made yet"), "olduser", "oldpass", false},
    };
    for (const auto &c : cases) {
        const Account a = readAccount(InstallationSettings(c.folder, file));
        EXPECT_EQ(a.user, c.user) << c.folder.toStdString();
        EXPECT_EQ(a.password, c.password) << c.folder.toStdString();
        EXPECT_EQ(a.origin.startsWith("настройки установки"), c.own) << a.origin.toStdString();
    }
    // Writing an installation's settings leaves the shared top level as it was.
    QSettings shared(file, QSettings::IniFormat);
    EXPECT_EQ(shared.value("Workgroup/User").toString(), "olduser");
    EXPECT_NE(installationGroup(demo), installationGroup(demo + "2"));
}

TEST(InstallationSettingsTest, userAndPasswordNeverComeFromDifferentPlaces)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    {
        QSettings shared(file, QSettings::IniFormat);
        shared.setValue("Workgroup/Password", "shared");
    }
    InstallationSettings s(dir.path(), file);
    s.setValue(kUserKey, "clerk"); // own user, no own password
    s.sync();
    EXPECT_THROW(readAccount(s), Store::Error);
}

// --folder first, then the Program/Folder setting, then the executable's folder.
TEST(InstallationSettingsTest, theProgramFolderComesFromTheCommandLineThenTheSettingThenTheExecutable)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    EXPECT_EQ(chooseProgramFolder({}), programFolder());
    {
        QSettings user(QSettings::UserScope, "Kerlan", "Kerlan");
        user.setValue(kProgramFolderKey, dir.filePath("installed"));
    }
    EXPECT_EQ(chooseProgramFolder({}), QDir::toNativeSeparators(dir.filePath("installed")));
    EXPECT_EQ(chooseProgramFolder(dir.filePath("given")), QDir::toNativeSeparators(dir.filePath("given")));
}

// A desk set up without a keyring, then again in a session that has one: the password moves into
// the keyring and leaves the settings file.
TEST(AccountTest, aPasswordMovedIntoTheKeyringLeavesTheSettingsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    const auto bytes = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    InstallationSettings first(dir.path(), file);
    ASSERT_EQ(writeAccount(first, "clerk", "tajna-faila"), PasswordPlace::SettingsFile);
    ASSERT_TRUE(bytes().contains("tajna-faila"));
    TestSupport::MemoryKeyring keyring;
    InstallationSettings again(dir.path(), file);
    ASSERT_EQ(writeAccount(again, "clerk", "tajna-svyazki", &keyring), PasswordPlace::Keyring);
    EXPECT_FALSE(bytes().contains("tajna")) << bytes().toStdString();
    EXPECT_FALSE(bytes().contains("Password=")) << bytes().toStdString();
    EXPECT_EQ(readAccount(InstallationSettings(dir.path(), file), &keyring).password, "tajna-svyazki");
}

// Whoever starts first on a day prunes the copies: every user of one installation keeps the same
// number, whatever each one's own settings hold.
TEST(DeskSettingsTest, theNumberOfCopiesKeptIsTheInstallationsForEveryUser)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("program");
    QDir().mkpath(program + "/data");
    InstallationSettings clerkA(program, dir.filePath("a.conf")), clerkB(program, dir.filePath("b.conf"));
    EXPECT_EQ(readDeskSettings(clerkB).safetyCopies, 14);
    DeskSettings a = readDeskSettings(clerkA);
    a.safetyCopies = 30;
    ASSERT_TRUE(writeDeskSettings(clerkA, a));
    EXPECT_EQ(readDeskSettings(clerkB).safetyCopies, 30);
    // An old value of one user's own settings no longer counts.
    clerkB.setValue(kSafetyCopiesKey, 3);
    EXPECT_EQ(readDeskSettings(clerkB).safetyCopies, 30);
}

// The installation's group as a person writes it by hand (the bytes a text editor saves, as the
// README shows them): Qt reads back every value, and the folder picks the group.
TEST(InstallationSettingsTest, aGroupWrittenByHandAsTheReadmeShowsIsReadExactly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    QDir(dir.path()).mkpath("kerlan");
    QDir(dir.path()).mkpath("other/kerlan");
    const QString folder = dir.filePath("kerlan");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Program]\nFolder=" + folder.toUtf8() +
                "\n\n"
                "[Installation.kerlan]\n"
                "Folder=" +
                folder.toUtf8() +
                "/\n"
                "Database\\Server=host=pk-server port=5432 dbname=kerlan sslmode=verify-full\n"
                "Database\\ConnectTimeout=7\n"
                "Database\\User=desk1\n");
    }
    const InstallationSettings settings(folder, file);
    EXPECT_EQ(settings.group(), "Installation.kerlan");
    EXPECT_EQ(settings.value(kServerKey).toString(), "host=pk-server port=5432 dbname=kerlan sslmode=verify-full");
    const auto login = readServerLogin(folder, file);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->connectionString, "host=pk-server port=5432 dbname=kerlan sslmode=verify-full");
    EXPECT_EQ(login->connectTimeoutSeconds, 7);
    EXPECT_EQ(login->user, "desk1");
    // Another folder of the same name is another installation: a group of its own, named apart.
    InstallationSettings other(dir.filePath("other/kerlan"), file);
    EXPECT_FALSE(other.hasOwn(kServerKey));
    other.setValue(kUserKey, "clerk");
    other.sync();
    EXPECT_EQ(other.group(), "Installation.kerlan-2");
    EXPECT_EQ(InstallationSettings(folder, file).value(kServerKey).toString().left(14), "host=pk-server");
}

// What an earlier release wrote (a group per percent-encoded folder, as Qt escapes it) is read;
// the first write moves it into a group of the new form, every value kept, the keyring's name too.
TEST(InstallationSettingsTest, anEarlierReleasesGroupIsReadAndMovedAtTheFirstWrite)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    QDir(dir.path()).mkpath("demo");
    const QString folder = dir.filePath("demo");
    const QString old = installationGroup(folder);
    {
        QSettings earlier(file, QSettings::IniFormat);
        earlier.setValue(old + "/Workgroup/User", "demo");
        earlier.setValue(old + "/Workgroup/Password", "demo");
        earlier.setValue(old + "/Documents/Folder", "/srv/docs");
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    InstallationSettings settings(folder, file);
    const QString keyringName = keyringKey(settings);
    EXPECT_EQ(settings.group(), old);
    EXPECT_EQ(readAccount(settings).user, "demo");
    settings.setValue(kServerKey, "host=pk dbname=kerlan");
    settings.sync();
    EXPECT_EQ(settings.group(), "Installation.demo");
    EXPECT_EQ(keyringKey(settings), keyringName);
    const InstallationSettings again(folder, file);
    EXPECT_EQ(readAccount(again).password, "demo");
    EXPECT_EQ(again.value("Documents/Folder").toString(), "/srv/docs");
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_FALSE(raw.childGroups().contains("Installations")) << raw.allKeys().join(' ').toStdString();
}

// A server setting that is there but cannot be read is named, so the file is never opened in the
// server's place.
TEST(InstallationSettingsTest, aServerSettingThatCannotBeReadIsNamed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    const struct {
        const char *name;
        QByteArray line;
    } cases[] = {
        {"a comma makes a list of it", "Database\\Server=host=pk, dbname=kerlan\n"},
        {"not keyword=value pairs", "Database\\Server=pk-server kerlan\n"},
        {"empty", "Database\\Server=\n"},
    };
    for (const auto &c : cases) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Installation.k]\nFolder=" + dir.path().toUtf8() + "\n" + c.line);
        f.close();
        try {
            readServerLogin(dir.path(), file);
            ADD_FAILURE() << c.name << ": read as no server";
        } catch (const Store::Error &e) {
            EXPECT_NE(e.description().find("Database/Server"), std::string::npos) << c.name << ": " << e.description();
        }
    }
}

// The desk's server account lives apart from the workgroup account: a clerk's workgroup password
// is never sent for the desk's server login.
TEST(ServerAccountTest, theServerAccountNeverTakesTheWorkgroupPassword)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    InstallationSettings settings(dir.path(), file);
    writeAccount(settings, "clerk", "клерк");
    settings.setValue(kServerKey, "host=pk dbname=kerlan user=desk");
    settings.sync();
    auto login = readServerLogin(dir.path(), file);
    ASSERT_TRUE(login.has_value());
    EXPECT_FALSE(login->password && !login->password().empty()); // not the clerk's: ~/.pgpass

    writeServerAccount(settings, "ivanova", "её пароль");
    login = readServerLogin(dir.path(), file);
    EXPECT_EQ(login->user, "ivanova");
    EXPECT_EQ(login->connectionString, "host=pk dbname=kerlan"); // her login, not the text's
    EXPECT_EQ(login->password(), "её пароль");
    EXPECT_EQ(readAccount(settings).password, "клерк");
}

} // namespace
