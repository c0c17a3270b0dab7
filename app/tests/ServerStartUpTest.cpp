#include "app/ProgramState.h"
#include "app/StartUp.h"
#include "settings/Account.h"
#include "settings/InstallationSettings.h"
#include "settings/ServerSettings.h"
#include "settings/testing/MemoryKeyring.h"
#include "store/Error.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/ScriptedMessageBox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace App;
using namespace Settings;
using TestSupport::ScriptedMessageBox;
using TestSupport::TestDatabase;

namespace {

// Stands in for the register window and notes one thing: whether the connection was already open
// when startUp loaded it. The flag starts false, so a window that is never loaded reads the same
// as one loaded without a connection.
class LoadOnlyWindow : public QWidget, public MainWindowInterface {
public:
    explicit LoadOnlyWindow(ProgramState &state) : m_state(state) {}
    void loadWindow() override { openAtLoad = m_state.cnBase.state() == Store::Option::StateOpen; }
    QWidget *widget() override { return this; }
    bool openAtLoad = false;

private:
    ProgramState &m_state;
};

// Gives a server register of three rows and a settings file of its own to each test. Order of
// declaration matters: file needs home, folder needs db, and window keeps a reference to state, so
// state is built before it and destroyed after it.
struct ServerStartUpTest : ::testing::Test {
    TestDatabase db{3, true, TestSupport::Backend::Server};
    QTemporaryDir home;
    QString file = home.filePath("Kerlan.conf");
    QString folder = QString::fromStdString(TestSupport::utf8(db.folder()));
    ProgramState state;
    ScriptedMessageBox box;
    LoadOnlyWindow window{state};

    // Stores the connection under the section of this program folder. The sync puts it on disk,
    // where readServerLogin looks when it is given the path.
    void setServer(const std::string &connection)
    {
        InstallationSettings settings(folder, file);
        settings.setValue(kServerKey, QString::fromStdString(connection));
        settings.sync();
    }
    void run()
    {
        // The workgroup account is deliberately empty, so a connection that opens owes nothing to
        // it. The last member supplies the server login and reads the settings at the moment
        // startUp asks, so setServer has to come first.
        StartUpContext ctx{state,  box,    [] { return Account{}; },
                           folder, window, [] {},
                           {},     {},     [this] { return readServerLogin(folder, file); }};
        startUp(ctx);
    }
};

TEST_F(ServerStartUpTest, theServerSettingOpensTheRegisterOnTheServer)
{
    // No password in the settings: libpq takes it from the password file.
    setServer(db.serverLogin().connectionString);
    run();
    EXPECT_TRUE(box.shown().empty()) << box.texts().join("\n").toStdString();
    EXPECT_TRUE(window.openAtLoad);
    Store::Recordset rs;
    rs.open("select count(*) as n from abitur", state.cnBase, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
            Store::Option::CmdText);
    // Three is the number of rows the fixture asked for, which shows that the connection leads to
    // this test's database.
    EXPECT_EQ(rs.field("n").toInt32(), 3);
}

TEST_F(ServerStartUpTest, aRefusedOrUnreachableServerIsReportedByNameAndNoWindowOpens)
{
    // The test database's name is part of the role's name, which keeps roles of different test
    // databases apart on one server.
    const std::string role = db.serverDatabase() + "_clerk";
    TestSupport::executeOnServer(db.serverLogin(), "CREATE ROLE " + role + " LOGIN PASSWORD 'верный'");
    // The first case reaches the server with a password that does not match the role's. In the
    // second, libpq takes a host beginning with a slash as a socket directory, so the missing path
    // fails without any network.
    struct Case {
        const char *name;
        std::string server;
        QString says;
        int number;
    } cases[] = {
        {"refused password", db.serverLogin().connectionString + " user=" + role, "отклонил вход", -2147217843},
        {"no server there", "host=/nonexistent/kerlan dbname=kerlan", "/nonexistent/kerlan", -2147467259},
    };
    for (const auto &c : cases) {
        // A new state, box and window for each case, so that no connection or message is carried
        // over from the one before.
        ProgramState fresh;
        ScriptedMessageBox messages;
        LoadOnlyWindow shown(fresh);
        setServer(c.server);
        // Stores the wrong password for the role. The check further down searches the message for
        // this very word, the one that was sent, not for the role's real password.
        writeAccount(*std::make_unique<InstallationSettings>(folder, file), QString::fromStdString(role), "неверный");
        StartUpContext ctx{fresh,  messages, [] { return Account{}; },
                           folder, shown,    [] {},
                           {},     {},       [this] { return readServerLogin(folder, file); }};
        startUp(ctx);
        ASSERT_EQ(messages.shown().size(), 1u) << c.name;
        const QString text = messages.shown()[0].text;
        EXPECT_TRUE(text.contains(c.says)) << c.name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains("неверный")) << c.name << ": the password is shown";
        EXPECT_TRUE(text.contains(QString::number(c.number))) << c.name << ": " << text.toStdString();
        // With no open register the window must stay hidden; the message is all the user sees.
        EXPECT_FALSE(shown.isVisible()) << c.name << ": a window with no register to work on";
    }
    TestSupport::executeOnServer(db.serverLogin(), "DROP ROLE " + role);
}

TEST(ServerSettingsTest, theFileIsTheRegisterUnlessASettingNamesAServer)
{
    QTemporaryDir home;
    const QString file = home.filePath("Kerlan.conf");
    InstallationSettings settings("/opt/kerlan", file);
    // With no server setting there is no login at all, and an empty optional means that the
    // register is the file in the program folder.
    EXPECT_FALSE(readServerLogin("/opt/kerlan", file).has_value());

    settings.setValue(kServerKey, "host=pk dbname=kerlan");
    // Above the accepted range on purpose: 999 seconds comes back as 60, so a mistyped setting
    // cannot make a connect wait for a quarter of an hour.
    settings.setValue(kConnectTimeoutKey, 999);
    settings.sync();
    auto login = readServerLogin("/opt/kerlan", file);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->connectionString, "host=pk dbname=kerlan");
    EXPECT_EQ(login->connectTimeoutSeconds, 60);
    EXPECT_EQ(login->password(), ""); // no account password: the password file

    writeAccount(settings, "desk1", "тайна");
    // The login is read anew, because the one above was made before the account was stored.
    login = readServerLogin("/opt/kerlan", file);
    EXPECT_EQ(login->user, "desk1");
    EXPECT_EQ(login->password(), "тайна");
#ifndef Q_OS_WIN
    // Adds read permission for others to a file that now holds a password. The check covers the
    // whole expression, so it is met whether the reading or password() throws.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_THROW(readServerLogin("/opt/kerlan", file)->password(), Store::Error);
#endif
}

// The keyring answers on the event loop: its password is read once, before the store works, and
// every connect of the run (a reconnect inside a store operation too) takes it from memory.
TEST(ServerSettingsTest, theKeyringIsReadOnceAndNeverAtAConnect)
{
    QTemporaryDir home;
    const QString file = home.filePath("Kerlan.conf");
    TestSupport::MemoryKeyring keyring;
    InstallationSettings settings("/opt/kerlan", file);
    settings.setValue(kServerKey, "host=pk dbname=kerlan");
    // The return value tells where the password went. Here the keyring took it, so the reads
    // counted below are the way to get it back.
    ASSERT_EQ(writeAccount(settings, "desk1", "из-связки", &keyring), PasswordPlace::Keyring);
    const auto login = readServerLogin("/opt/kerlan", file, &keyring);
    ASSERT_TRUE(login.has_value());
    // Already one before password() has been called: the keyring is asked while the login is being
    // built.
    EXPECT_EQ(keyring.reads, 1);
    // Three connects in a row, all answered from the login's own copy; the count stays at one.
    for (int connect = 0; connect < 3; ++connect)
        EXPECT_EQ(login->password(), "из-связки");
    EXPECT_EQ(keyring.reads, 1);

    // A keyring that cannot give it: said at the connect that needs it, still without asking again.
    keyring.secrets.clear();
    const auto without = readServerLogin("/opt/kerlan", file, &keyring);
    // The failed read does not stop the login from being built; it comes out when the password is
    // wanted. The count of two below is one read for each login, with none added by this call.
    EXPECT_THROW(without->password(), Store::Error);
    EXPECT_EQ(keyring.reads, 2);
}

// A desk whose clerk has a workgroup account of her own logs on to the server with the desk's
// server account; refused, the message names the command that stores that account, and running
// it as named puts the desk on the server.
TEST_F(ServerStartUpTest, aRefusedLoginNamesTheCommandThatPutsItRight)
{
    const std::string desk = db.serverDatabase() + "_petrova";
    // Besides the right to log on, the role needs USAGE on the schema and rights on its tables, or
    // the second start would be let in and then find the register closed to it.
    TestSupport::executeOnServer(db.serverLogin(), "CREATE ROLE " + desk +
                                                       " LOGIN PASSWORD 'её пароль'; GRANT USAGE ON "
                                                       "SCHEMA kerlan TO " +
                                                       desk +
                                                       "; GRANT SELECT, INSERT, UPDATE, DELETE ON "
                                                       "ALL TABLES IN SCHEMA kerlan TO " +
                                                       desk);
    // The tool is started below with XDG_CONFIG_HOME set to this .config folder, so the test and
    // the tool work on the same file.
    const QString settingsFile = home.filePath(".config/Kerlan/Kerlan.conf");
    QDir().mkpath(home.filePath(".config/Kerlan"));
    {
        QFile f(settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written as raw text, as an installation's file would look on disk. Folder ties the
        // section to this program folder, and the backslash is how QSettings separates a group
        // from its key in an INI file.
        f.write("[Installation.desk]\nFolder=" + folder.toUtf8() +
                "\nDatabase\\Server=" + QByteArray::fromStdString(db.serverLogin().connectionString) +
                " user=" + QByteArray::fromStdString(desk) + "\n");
    }
    {
        InstallationSettings settings(folder, settingsFile);
        writeAccount(settings, "clerk", "пароль клерка"); // the clerk's own workgroup account
    }
    // One start of the program with the settings as they are on disk at that moment. It is called
    // twice, before and after the tool has run, with a new state each time so that the second
    // start cannot profit from the first.
    const auto start = [&](ScriptedMessageBox &messages, LoadOnlyWindow &shown, ProgramState &fresh) {
        StartUpContext ctx{fresh,  messages, [] { return Account{}; },
                           folder, shown,    [] {},
                           {},     {},       [&] { return readServerLogin(folder, settingsFile); }};
        startUp(ctx);
    };
    ProgramState refusedState;
    ScriptedMessageBox refused;
    LoadOnlyWindow refusedWindow(refusedState);
    start(refused, refusedWindow, refusedState);
    ASSERT_EQ(refused.shown().size(), 1u);
    const QString text = refused.shown()[0].text;
    EXPECT_TRUE(text.contains("отклонил вход")) << text.toStdString();
    EXPECT_FALSE(text.contains("рабочей группы")) << text.toStdString(); // not the clerk's workgroup account
    EXPECT_FALSE(text.contains("пароль клерка")) << text.toStdString();
    // Cuts the command out of the message, from the tool's name up to the bracket that explains
    // the password. Rewording the message around the command breaks this search, and the ASSERT
    // below then prints the whole text.
    const qsizetype at = text.indexOf("kerlan-initdb "), end = text.indexOf(" (пароль", at);
    ASSERT_TRUE(at >= 0 && end > at) << text.toStdString();
    // Splits by the quoting rules of a command line, so a folder with spaces, if quoted in the
    // message, stays one argument.
    QStringList command = QProcess::splitCommand(text.mid(at, end - at));
    ASSERT_GE(command.size(), 2);
    // The account named is the desk's server role, not "clerk", whose workgroup account is also in
    // the settings.
    EXPECT_EQ(command, (QStringList{"kerlan-initdb", QDir::toNativeSeparators(folder), "--server-account",
                                    QString::fromStdString(desk), "--save-settings"}));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"); // no keyring: the owner-only file
    p.setProcessEnvironment(env);
    // The tool's name is dropped because the program started is the built one at KERLAN_INITDB;
    // the remaining arguments are passed exactly as the message gave them.
    command.removeFirst();
    p.start(KERLAN_INITDB, command);
    ASSERT_TRUE(p.waitForStarted());
    // The password goes in on standard input, as one line, and so never appears among the
    // arguments. Closing the channel ends the input, so the tool cannot sit waiting for more.
    p.write("её пароль\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    // ASSERT, since the second start makes sense only if the tool has stored the account; its own
    // error output explains a failure.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    ProgramState fixedState;
    ScriptedMessageBox fixed;
    LoadOnlyWindow fixedWindow(fixedState);
    start(fixed, fixedWindow, fixedState);
    EXPECT_TRUE(fixed.shown().empty()) << fixed.texts().join("\n").toStdString();
    // The same desk, folder and server as before: the account saved by the tool is what changed
    // between the two starts.
    EXPECT_TRUE(fixedWindow.openAtLoad);
    EXPECT_EQ(readAccount(InstallationSettings(folder, settingsFile)).user, "clerk"); // left as it was
    // PostgreSQL refuses to drop a role that still holds rights on something, so DROP OWNED takes
    // back the grants first.
    TestSupport::executeOnServer(db.serverLogin(), "DROP OWNED BY " + desk + "; DROP ROLE " + desk);
}

// With Database/Server set the register is on the server: a setting that cannot be read is named
// and the program folder's own file, there too, is not opened instead.
TEST(ServerSettingsStartUpTest, aServerSettingThatCannotBeReadNeverOpensTheFile)
{
    // A sound file register in the very folder the program starts in, with its right account
    // supplied below. If start-up fell back to the file it would succeed, so the closed connection
    // at the end proves that it did not try.
    TestDatabase local{2, true, TestSupport::Backend::File};
    QTemporaryDir home;
    const QString file = home.filePath("Kerlan.conf");
    const QString folder = QString::fromStdString(TestSupport::utf8(local.folder()));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The unquoted comma is the damage: QSettings reads it in an INI file as a list separator,
        // so the value comes back as the two strings "host=pk" and "dbname=kerlan" instead of one
        // connection text.
        f.write("[Installation.k]\nFolder=" + folder.toUtf8() + "\nDatabase\\Server=host=pk, dbname=kerlan\n");
    }
    ProgramState state;
    ScriptedMessageBox box;
    LoadOnlyWindow window(state);
    StartUpContext ctx{state,  box,    [&] { return Account{local.user(), local.password(), {}}; },
                       folder, window, [] {},
                       {},     {},     [&] { return readServerLogin(folder, file); }};
    startUp(ctx);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_TRUE(box.shown()[0].text.contains("Database/Server")) << box.shown()[0].text.toStdString();
    EXPECT_FALSE(window.openAtLoad);
}

} // namespace
