// The workgroup password in a real Secret Service (a private GNOME keyring the test's wrapper
// starts), and the owner-only settings file where a session has none.
#include "settings/Account.h"
#include "settings/InstallationSettings.h"
#include "settings/Keyring.h"
#include "store/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Settings;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(WithKeyring, thePasswordGoesToTheKeyringAndNeverIntoTheSettingsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    const auto keyring = desktopKeyring();
    InstallationSettings first(dir.filePath("first"), file), second(dir.filePath("second"), file);
    ASSERT_EQ(writeAccount(first, "clerk", "пароль-первой", keyring.get()), PasswordPlace::Keyring);
    ASSERT_EQ(writeAccount(second, "clerk", "password-of-second", keyring.get()), PasswordPlace::Keyring);
    const QByteArray stored = bytesOf(file);
    EXPECT_FALSE(stored.contains("password-of-second")) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QString("пароль-первой").toUtf8()));
    EXPECT_TRUE(stored.contains("clerk"));

    const Account a = readAccount(InstallationSettings(dir.filePath("first"), file), keyring.get());
    EXPECT_EQ(a.password, "пароль-первой");
    EXPECT_TRUE(a.origin.contains("связке ключей")) << a.origin.toStdString();
    EXPECT_EQ(readAccount(InstallationSettings(dir.filePath("second"), file), keyring.get()).password,
              "password-of-second");

    // The entry gone from the keyring: a clear message, never an empty password.
    keyring->remove(keyringKey(first));
    try {
        readAccount(InstallationSettings(dir.filePath("first"), file), keyring.get());
        ADD_FAILURE() << "an account without its password was read";
    } catch (const Store::Error &e) {
        EXPECT_NE(e.description().find("связке ключей"), std::string::npos) << e.description();
    }
}

TEST(WithKeyring, kerlanInitdbKeepsThePasswordInTheKeyring)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath("k");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    p.setProcessEnvironment(env);
    p.start(KERLAN_INITDB, {folder, "--user", "clerk", "--save-settings"});
    p.write("tajna-v-svyazke\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("in the desktop's keyring")) << errors.toStdString();
    const QString file = home.filePath(".config/Kerlan/Kerlan.conf");
    EXPECT_FALSE(bytesOf(file).contains("tajna-v-svyazke"));
    EXPECT_EQ(readAccount(InstallationSettings(folder, file), desktopKeyring().get()).password, "tajna-v-svyazke");
}

TEST(WithoutKeyring, thePasswordFallsBackToTheOwnerOnlySettingsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    const auto keyring = desktopKeyring();
    InstallationSettings s(dir.path(), file);
    EXPECT_EQ(writeAccount(s, "clerk", "v-faile", keyring.get()), PasswordPlace::SettingsFile);
    EXPECT_TRUE(bytesOf(file).contains("v-faile"));
#ifndef Q_OS_WIN
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
#endif
    EXPECT_EQ(readAccount(InstallationSettings(dir.path(), file), keyring.get()).password, "v-faile");

    // Settings that say the keyring holds the password, on a machine without one.
    InstallationSettings marked(dir.filePath("other"), file);
    marked.setValue(kUserKey, "clerk");
    marked.setValue(kPasswordStoreKey, "keyring");
    marked.sync();
    try {
        readAccount(InstallationSettings(dir.filePath("other"), file), keyring.get());
        ADD_FAILURE() << "read without its keyring";
    } catch (const Store::Error &e) {
        EXPECT_NE(e.description().find("связке ключей"), std::string::npos) << e.description();
    }
}

// Without a session bus there is no keyring to ask: it refuses at once, saying so, and starts no
// bus of its own (which would outlive the program).
TEST(WithoutKeyring, noSessionBusMeansNoKeyringAndNoBusStarted)
{
    QTemporaryDir runtime;
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS"), before = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QString why;
    EXPECT_FALSE(desktopKeyring()->write("Installations/x/Workgroup/Password", "x", why));
    EXPECT_TRUE(why.contains("нет шины D-Bus")) << why.toStdString();
    EXPECT_FALSE(desktopKeyring()->read("Installations/x/Workgroup/Password", why).has_value());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", before);
}

// A keyring that asks in a window of its own and gets no answer: kerlan-initdb says on the terminal
// what it waits for, then gives up, stores the password in the owner-only file and names the choice.
TEST(SilentKeyring, isWaitedForThenGivenUpWithTheChoiceNamed)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath("k");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("KERLAN_KEYRING_WAIT", "2");
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(KERLAN_INITDB, {folder, "--user", "clerk", "--save-settings"});
    p.write("zhdali-svyazku\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("Waiting for the desktop's keyring (up to 2 s)")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("did not answer within 2 s")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("run this command again")) << errors.toStdString();
    const QString file = home.filePath(".config/Kerlan/Kerlan.conf");
    EXPECT_TRUE(bytesOf(file).contains("zhdali-svyazku"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// A desk set up where the session had no keyring, then again where it has one: the password moves
// into the keyring and out of the settings file.
TEST(WithKeyring, setUpAgainWithAKeyringThePasswordLeavesTheSettingsFile)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath("k");
    const QString file = home.filePath(".config/Kerlan/Kerlan.conf");
    const auto run = [&](const QStringList &args, const QByteArray &bus) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        if (!bus.isEmpty())
            env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus));
        p.setProcessEnvironment(env);
        p.start(KERLAN_INITDB, args);
        p.write("pereezd-v-svyazku\n");
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    run({folder, "--user", "clerk", "--save-settings"}, "unix:path=/nonexistent");
    ASSERT_TRUE(bytesOf(file).contains("pereezd-v-svyazku"));
    run({folder, "--user", "clerk", "--save-settings"}, {});
    EXPECT_FALSE(bytesOf(file).contains("pereezd-v-svyazku")) << bytesOf(file).toStdString();
    EXPECT_EQ(readAccount(InstallationSettings(folder, file), desktopKeyring().get()).password, "pereezd-v-svyazku");
}

} // namespace
