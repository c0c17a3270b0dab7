// kerlan-initdb run as the installer runs it: a separate process, the password on standard input.
#include "app/Account.h"
#include "app/InstallationSettings.h"
#include "store/Connection.h"
#include "store/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct InitDbRun {
    int exitCode;
    QString errors;
};

// Runs the tool to its end with `home` as the user's home folder and `input` as all of its
// standard input. The checks inside do not stop the test, so a result comes back even when the
// tool fails to start or hangs.
InitDbRun initdb(const QTemporaryDir &home, const QStringList &args, const QByteArray &input)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path()); // --save-settings writes here, not to the user's settings
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    p.setProcessEnvironment(env);
    // KERLAN_INITDB must be a string literal set by the build. The arguments go over as a list
    // without a shell, so blanks and Cyrillic letters need no quoting.
    p.start(QStringLiteral(KERLAN_INITDB), args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    // Closing the channel gives the tool its end of input. Without it, the case with empty input
    // would wait for a password until the time runs out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

TEST(InitDbTest, badInputIsRefusedAndLeavesNothingBehind)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("kerlan"));
    // Only the two cases about standard input withhold a password; the others send "x", so that a
    // refusal comes from their arguments. All cases share one folder name, so a folder left by one
    // case also fails those after it.
    struct Case {
        const char *name;
        QStringList args;
        QByteArray input;
    } cases[] = {
        {"no folder", {}, "x\n"},
        {"empty standard input", {folder}, ""},
        {"an empty line", {folder}, "\r\n"},
        {"a number missing", {folder, QStringLiteral("--applicants")}, "x\n"},
        {"too many applicants", {folder, QStringLiteral("--applicants"), QStringLiteral("40000")}, "x\n"},
        {"an unknown option", {folder, QStringLiteral("--force")}, "x\n"},
        {"a user name the workgroup file cannot hold", {folder, QStringLiteral("--user"), QStringLiteral("a\tb")},
         "x\n"},
    };
    for (const auto &c : cases) {
        const InitDbRun run = initdb(home, c.args, c.input);
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.name << ": " << run.errors.toStdString();
    }
}

TEST(InitDbTest, takesAPasswordWithBlanksAndCyrillicAndNeverOverwrites)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("Приёмная комиссия"));
    // The blanks at both ends matter: if the tool trimmed the line instead of removing just its
    // line end, the account would not match the password used to open the database below.
    const QByteArray password = " пароль с пробелами ";
    ASSERT_EQ(initdb(home, {folder, QStringLiteral("--applicants"), QStringLiteral("3"), QStringLiteral("--user"),
                            QStringLiteral("Клерк")},
                     password + "\n")
                  .exitCode,
              0);
    const QString database = QDir(folder).filePath(QStringLiteral("data/pk_base.mdb"));
    const QString workgroup = QDir(folder).filePath(QStringLiteral("system.mdw"));
    Store::Connection cn;
    cn.open(("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + database +
             ";Persist Security Info=False;Jet OLEDB:System database=" + workgroup)
                .toStdString(),
            "Клерк", password.toStdString());
    Store::Recordset rs;
    rs.open("select * from abitur order by abitur.kod_id;", cn, 2, 3, 1);
    EXPECT_EQ(rs.recordCount(), 3);

    // The lambda closes the file before the second run starts, and lets the bytes be kept as a
    // constant to compare with.
    const QByteArray before = [&] {
        QFile f(database);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // A valid password is sent, so the existing folder is what gets this run refused. Comparing
    // the bytes afterwards shows that the refusal came before any write to the database.
    const InitDbRun again = initdb(home, {folder}, "другой\n");
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("already exists"))) << again.errors.toStdString();
    QFile f(database);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

// Both runs share one home and so one settings file. The second run must add its account beside
// the first: read back by folder, demo still gives "demo/demo" and second gives "clerk/x y".
TEST(InitDbTest, aSecondInstallationLeavesTheFirstOnesAccountAlone)
{
    QTemporaryDir home, dir;
    const QString demo = dir.filePath(QStringLiteral("demo")), second = dir.filePath(QStringLiteral("second"));
    ASSERT_EQ(initdb(home, {demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--save-settings")},
                     "demo\n")
                  .exitCode,
              0);
    const InitDbRun run = initdb(
        home, {second, QStringLiteral("--user"), QStringLiteral("clerk"), QStringLiteral("--save-settings")}, "x y\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString file = home.filePath(QStringLiteral(".config/Kerlan/Kerlan.conf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const App::Account first = App::readAccount(App::InstallationSettings(demo, file));
    const App::Account other = App::readAccount(App::InstallationSettings(second, file));
    EXPECT_EQ(first.user + "/" + first.password, "demo/demo");
    EXPECT_EQ(other.user + "/" + other.password, "clerk/x y");

    // A further user of an existing installation: the account is checked, then stored for that user.
    QTemporaryDir home2;
    // The folder exists already, yet with --save-settings and an account it holds this is not
    // refused as a second creation. A fresh home shows that a wrong password stops the run before
    // any settings file is written.
    EXPECT_NE(initdb(home2, {demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--save-settings")},
                     "wrong\n")
                  .exitCode,
              0);
    EXPECT_FALSE(QFileInfo::exists(home2.filePath(QStringLiteral(".config/Kerlan/Kerlan.conf"))));
    ASSERT_EQ(initdb(home2, {demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--save-settings")},
                     "demo\n")
                  .exitCode,
              0);
    const App::Account further =
        App::readAccount(App::InstallationSettings(demo, home2.filePath(QStringLiteral(".config/Kerlan/Kerlan.conf"))));
    EXPECT_EQ(further.user + "/" + further.password, "demo/demo");
}

#ifndef Q_OS_WIN
// On a terminal the password is typed without echo: a session log (script) never holds it.
TEST(InitDbTest, aPasswordTypedOnATerminalIsNotEchoed)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("k"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    p.setProcessEnvironment(env);
    // With the channels merged, the search for the password covers error output as well as normal
    // output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // script runs the tool on a terminal of its own, which a plain pipe is not. Its -e option
    // passes on the tool's exit status, which the check below relies on, and /dev/null takes the
    // log. The command goes through a shell, hence the quotes around the folder.
    p.start(QStringLiteral("script"), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                                       QStringLiteral(KERLAN_INITDB) + " '" + folder + "' --user clerk --save-settings",
                                       QStringLiteral("/dev/null")});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray seen;
    // Type only once the prompt is there, as a person would.
    while (!seen.contains("Password for") && p.waitForReadyRead(20000))
        seen += p.readAll();
    // The loop also ends when 20 seconds pass without output or the process is gone, so the prompt
    // has to be checked before typing.
    ASSERT_TRUE(seen.contains("Password for")) << seen.toStdString();
    p.write("tajnyj-parol\n");
    p.waitForFinished(60000);
    // Added to what came before the prompt, so the search covers the whole session.
    seen += p.readAll();
    EXPECT_EQ(p.exitCode(), 0) << seen.toStdString();
    EXPECT_FALSE(seen.contains("tajnyj-parol")) << seen.toStdString();
    // Shows that the run got as far as creating the installation, so the password is not missing
    // from the output merely because the tool stopped early.
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("system.mdw"))));
}
#endif

} // namespace
