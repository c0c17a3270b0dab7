// The workgroup password in a real Secret Service (a private GNOME keyring the test's wrapper
// starts), and the owner-only settings file where a session has none.
#include "app/Account.h"
#include "app/InstallationSettings.h"
#include "app/Keyring.h"
#include "store/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace App;

namespace {

// Returns the file as raw bytes, so a password is looked for anywhere in it and not only under the
// key where it is expected.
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
    // Both installations share one settings file, one keyring and one user name; only the folder
    // keeps their passwords apart.
    InstallationSettings first(dir.filePath("first"), file), second(dir.filePath("second"), file);
    ASSERT_EQ(writeAccount(first, "clerk", "пароль-первой", keyring.get()), PasswordPlace::Keyring);
    ASSERT_EQ(writeAccount(second, "clerk", "password-of-second", keyring.get()), PasswordPlace::Keyring);
    const QByteArray stored = bytesOf(file);
    EXPECT_FALSE(stored.contains("password-of-second")) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QString("пароль-первой").toUtf8()));
    // Finding the user name shows that the account did reach this file, which gives the two
    // absences above their meaning.
    EXPECT_TRUE(stored.contains("clerk"));

    // Each folder must get its own password back, and the origin must say that it came from the
    // keyring.
    const Account a = readAccount(InstallationSettings(dir.filePath("first"), file), keyring.get());
    EXPECT_EQ(a.password, "пароль-первой");
    EXPECT_TRUE(a.origin.contains("связке ключей")) << a.origin.toStdString();
    EXPECT_EQ(readAccount(InstallationSettings(dir.filePath("second"), file), keyring.get()).password,
              "password-of-second");

    // The entry gone from the keyring: a clear message, never an empty password.
    keyring->remove(keyringKey(first));
    try {
        readAccount(InstallationSettings(dir.filePath("first"), file), keyring.get());
        // Reached only when nothing was thrown, so returning an empty password fails the test.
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
    // The child gets a copy of the whole environment, which keeps the session variables a keyring
    // needs, with only the configuration home moved into a temporary folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    p.setProcessEnvironment(env);
    p.start(KERLAN_INITDB, {folder, "--user", "clerk", "--save-settings"});
    // The password goes in through standard input and not among the arguments; closing the channel
    // tells the program that no more input follows.
    p.write("tajna-v-svyazke\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("in the desktop's keyring")) << errors.toStdString();
    const QString file = home.filePath(".config/Kerlan/Kerlan.conf");
    EXPECT_FALSE(bytesOf(file).contains("tajna-v-svyazke"));
    // Reading with the folder that was given to the program shows that it stored the password
    // under the same key this code looks up.
    EXPECT_EQ(readAccount(InstallationSettings(folder, file), desktopKeyring().get()).password, "tajna-v-svyazke");
}

TEST(WithoutKeyring, thePasswordFallsBackToTheOwnerOnlySettingsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Kerlan.conf");
    const auto keyring = desktopKeyring();
    InstallationSettings s(dir.path(), file);
    // The caller learns only from the return value that the password went to the file, since it
    // passed on whatever desktopKeyring gave.
    EXPECT_EQ(writeAccount(s, "clerk", "v-faile", keyring.get()), PasswordPlace::SettingsFile);
    EXPECT_TRUE(bytesOf(file).contains("v-faile"));
#ifndef Q_OS_WIN
    // Neither the group nor others may read the file; the mask leaves the other permission bits
    // out of this check.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
#endif
    EXPECT_EQ(readAccount(InstallationSettings(dir.path(), file), keyring.get()).password, "v-faile");

    // Settings that say the keyring holds the password, on a machine without one.
    InstallationSettings marked(dir.filePath("other"), file);
    // Set key by key, because writeAccount would choose the file here. With the marker saying
    // keyring, the read must fail with a message that names it.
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

} // namespace
