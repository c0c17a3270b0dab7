// kerlan-initdb run as the installer runs it: a separate process, the password on standard input.
#include "ToolEnvironment.h"
#include "settings/Account.h"
#include "settings/InstallationSettings.h"
#include "settings/ProgramPaths.h"
#include "store/Connection.h"
#include "store/Recordset.h"
#include "store/SafetyCopies.h"
#include "store/testing/KilledRestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks a command-line tool from outside by running it as a child process and looking at its exit
// code, its messages and the files it leaves. Most tests go through initdb(), which feeds standard
// input and returns an InitDbRun; a few start QProcess directly where they need a terminal or
// another environment. Tests work in temporary folders, so the home folder carries the stored
// settings from one run to the next within a test. Results are then confirmed through the Store
// and Settings classes, which open the database, make safety copies and read the accounts the tool
// saved. Within a test the order counts, since later runs build on what earlier ones made or
// refused to make.
struct InitDbRun {
    int exitCode;
    QString errors, output;
};

// Runs the tool in the locale `lang` (the messages follow it, as the usage does).
InitDbRun initdb(const QTemporaryDir &home, const QStringList &args, const QByteArray &input,
                 const QString &lang = QStringLiteral("C.UTF-8"))
{
    // The checks here are EXPECT, not ASSERT, because gtest's ASSERT macros return without a value
    // and so do not compile in a function that returns a result.
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(home, lang));
    p.start(QStringLiteral(KERLAN_INITDB), args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    // Ends the tool's standard input once the bytes are written. An empty `input` therefore
    // reaches the tool as an immediate end of file, which is how the tests give it no password at
    // all.
    p.closeWriteChannel();
    // The limit is in milliseconds, so a run may take up to a minute. The exit code and the texts
    // are read after the wait, when the process has ended and its output is complete.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()), QString::fromUtf8(p.readAllStandardOutput())};
}

// Looks for one character in the Unicode Cyrillic block, U+0400 to U+04FF. An empty text gives
// false, so callers also check that the expected English text is there; otherwise a silent run
// would pass.
bool hasCyrillic(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x4FF; });
}

// ASSERT_TRUE needs a void function, and on failure it leaves this helper only, not the calling
// test. The file is flushed and closed when `f` goes out of scope, before the tool is started on
// it. QFile does not create missing folders, so the parent must exist.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(InitDbTest, badInputIsRefusedAndLeavesNothingBehind)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("kerlan"));
    // Each row breaks one thing and keeps the rest valid. The "\r\n" row shows that a line holding
    // only its line end counts as no password, whichever style of line end is used.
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
        {"a user name the workgroup file cannot hold",
         {folder, QStringLiteral("--user"), QStringLiteral("a\tb")},
         "x\n"},
    };
    // The rows share one folder path, which must be absent after each run. If one row left the
    // folder behind, the rows after it would fail this check too, so read the first failure first.
    for (const auto &c : cases) {
        const InitDbRun run = initdb(home, c.args, c.input);
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.name << ": " << run.errors.toStdString();
    }
}

// Settings that cannot be written (their folder's place taken by a file, which stops root too): the
// run says so and takes away everything it made, the lock beside the register included.
TEST(InitDbTest, settingsThatCannotBeWrittenLeaveNothingBehind)
{
    QTemporaryDir home, dir;
    // Opening for writing creates an empty plain file at .config, the place where other tests find
    // Kerlan/Kerlan.conf. No folder can be made below a plain file, whatever the rights of the
    // user.
    QFile blocker(home.filePath(QStringLiteral(".config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = dir.filePath(QStringLiteral("kerlan"));
    const InitDbRun run = initdb(
        home, {folder, QStringLiteral("--user"), QStringLiteral("clerk"), QStringLiteral("--save-settings")}, "pw\n");
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("nothing was changed"))) << run.errors.toStdString();
    // On failure the message lists what is left in the data folder. Hidden entries are included so
    // that a leftover whose name starts with a dot shows up as well.
    EXPECT_FALSE(QFileInfo::exists(folder))
        << QDir(folder + "/data").entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
}

TEST(InitDbTest, takesAPasswordWithBlanksAndCyrillicAndNeverOverwrites)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("Приёмная комиссия"));
    // The blanks at both ends are part of the password. The tool is given this text plus "\n" and
    // the logon below uses it without the line end, so only the line end may be dropped on the
    // way.
    const QByteArray password = " пароль с пробелами ";
    ASSERT_EQ(initdb(home,
                     {folder, QStringLiteral("--applicants"), QStringLiteral("3"), QStringLiteral("--user"),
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
    rs.open("select * from abitur order by abitur.kod_id;", cn, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
    // The count matches --applicants 3, which shows that the logon reached the database made by
    // this run.
    EXPECT_EQ(rs.recordCount(), 3);

    // Takes the whole file as bytes before the second run. Comparing the content catches a rewrite
    // that would keep the same name and size.
    const QByteArray before = [&] {
        QFile f(database);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The second run names the same folder with a different password. It must stop at the existing
    // installation, with its message and a non-zero code, and must not take the new password over.
    const InitDbRun again = initdb(home, {folder}, "другой\n");
    EXPECT_NE(again.exitCode, 0);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("already exists"))) << again.errors.toStdString();
    QFile f(database);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

// Every message follows the user's locale: Russian under a Russian one, English otherwise.
TEST(InitDbTest, speaksTheUsersLanguage)
{
    // Holds one locale and a fragment of each message expected in it. Fragments are enough because
    // the full lines also carry paths, which change from run to run.
    struct Case {
        const char *lang;
        QString created, prompt, exists, noPassword;
    } cases[] = {
        {"ru_RU.UTF-8", "абитуриентов: 2", "Пароль для Admin: ", "уже существует; ничего не изменено.",
         "со стандартного ввода не получен пароль; ничего не изменено."},
        {"C.UTF-8", "with 2 applicants", "Password for Admin: ", "already exists; nothing was changed.",
         "no password on standard input; nothing was changed."},
    };
    for (const Case &c : cases) {
        // Fresh folders for each locale. The first run has to create an installation, and a folder
        // left from the other language would turn it into the "already exists" case.
        QTemporaryDir home, dir;
        const QString folder = dir.filePath(QStringLiteral("k"));
        const InitDbRun made =
            initdb(home, {folder, QStringLiteral("--applicants"), QStringLiteral("2")}, "pw\n", c.lang);
        EXPECT_EQ(made.exitCode, 0) << c.lang;
        // From a pipe nothing is asked (the prompt is for a person at a terminal).
        EXPECT_FALSE(made.errors.contains(c.prompt)) << c.lang << ": " << made.errors.toStdString();
        // The success report is looked for on standard error as well, the same stream as the
        // refusals.
        EXPECT_TRUE(made.errors.contains(c.created)) << c.lang << ": " << made.errors.toStdString();
        const InitDbRun again = initdb(home, {folder}, "pw\n", c.lang);
        EXPECT_TRUE(again.errors.contains(c.exists)) << c.lang << ": " << again.errors.toStdString();
        // Uses a folder that does not exist yet, so that the missing password is what stops the
        // run and not the installation made above.
        const InitDbRun silent = initdb(home, {dir.filePath(QStringLiteral("other"))}, "", c.lang);
        EXPECT_TRUE(silent.errors.contains(c.noPassword)) << c.lang << ": " << silent.errors.toStdString();
    }
}

// What the layers below the tool raise or report reaches the user in the run's language, as the
// tool's own lines do: an English run prints no Russian word between its English lines, a Russian
// run the Russian texts.
TEST(InitDbTest, whatTheLayersBelowSayIsInTheRunsLanguage)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("k"));
    ASSERT_EQ(initdb(home, {folder, QStringLiteral("--applicants"), QStringLiteral("3")}, "pw\n").exitCode, 0);
    const std::string database = QDir(folder).filePath(QStringLiteral("data/pk_base.mdb")).toStdString();
    // The copy is made through the library, not the tool. It serves twice: as the source of the
    // damaged file below and as the sound copy in the last restore, where only the open register
    // may be the reason for refusal.
    const QString copy = QString::fromStdString(
        Store::writeSafetyCopy(database, dir.filePath(QStringLiteral("copies")).toStdString(), 1798000000));
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    ASSERT_TRUE(QFile::copy(copy, damaged));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Integer division rounds the middle of the file down to a multiple of 4096. For a size of
        // 1,000,000 that is 500,000 / 4096 = 122, then 122 * 4096 = 499,712. One whole block is
        // overwritten there, and in a file of two blocks or more the length stays the same, so
        // size alone cannot reveal the damage.
        f.seek(f.size() / 2 / 4096 * 4096);
        f.write(QByteArray(4096, 'Z'));
    }
    // A plain file that the backup case uses as if it were a folder, by asking for "copies" below
    // it.
    const QString aFile = dir.filePath(QStringLiteral("a-file"));
    writeFile(aFile, "x");
    const QString notARegister = dir.filePath(QStringLiteral("other"));
    // The folder comes first because writeFile cannot create it. With a file in the usual place,
    // --log gets past a missing database and has to judge the content.
    ASSERT_TRUE(QDir().mkpath(notARegister + QStringLiteral("/data")));
    writeFile(notARegister + QStringLiteral("/data/pk_base.mdb"), "not a database at all");
    // A Jet file whose header is sound and whose pages are not.
    const QString jetFixtures = QStringLiteral(KERLAN_JET_FIXTURES);
    QFile sound(jetFixtures + QStringLiteral("/register-3000.mdb"));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QString brokenJet = dir.filePath(QStringLiteral("broken.mdb"));
    // Keeps the first 4096 bytes of a real file and adds 16 blocks of 0xFF, 17 * 4096 = 69,632
    // bytes in all. The start is still that of a Jet file, so the failure comes from reading
    // further in.
    writeFile(brokenJet, sound.read(4096) + QByteArray(16 * 4096, '\xFF'));

    // One command with the text expected from it in either language. Each row is run twice on the
    // same files, so a new row must leave things as it found them: those here are refusals or dry
    // runs. A row that created something would meet a different state in its Russian run.
    struct Case {
        const char *what;
        QStringList args;
        QByteArray input;
        QString english, russian;
    } cases[] = {
        {"a copy that is not there",
         {QStringLiteral("--restore"), folder, dir.filePath(QStringLiteral("none.mdb"))},
         {},
         QStringLiteral("The copy file is not found"),
         QStringLiteral("Не найден файл копии")},
        {"a folder whose place a file takes",
         {QStringLiteral("--backup"), folder, aFile + QStringLiteral("/copies")},
         {},
         QStringLiteral("Cannot create the folder of safety copies"),
         QStringLiteral("Не удалось создать папку страховых копий")},
        {"a damaged copy",
         {QStringLiteral("--restore"), folder, damaged},
         {},
         QStringLiteral("is damaged"),
         QStringLiteral("повреждён")},
        {"a file that is not a register",
         {QStringLiteral("--log"), notARegister},
         {},
         QStringLiteral("is not a Kerlan database"),
         QStringLiteral("не является базой данных Kerlan")},
        {"an account that is there already",
         {folder, QStringLiteral("--add-user"), QStringLiteral("admin")},
         "x\n",
         QStringLiteral("is already in the workgroup file"),
         QStringLiteral("уже есть в файле рабочей группы")},
        {"a password in the server's connection string",
         {QStringLiteral("--log"), QStringLiteral("--server"), QStringLiteral("host=localhost password=x")},
         {},
         QStringLiteral("must not hold a password"),
         QStringLiteral("не должна содержать пароль")},
        {"a Jet file that is not a register",
         {dir.filePath(QStringLiteral("n1")), QStringLiteral("--import"), jetFixtures + QStringLiteral("/nwind.mdb"),
          QStringLiteral("--dry-run")},
         {},
         QStringLiteral("does not look like an admissions committee's register"),
         QStringLiteral("не похож на реестр приёмной комиссии")},
        {"a damaged Jet file",
         {dir.filePath(QStringLiteral("n2")), QStringLiteral("--import"), brokenJet, QStringLiteral("--dry-run")},
         {},
         QStringLiteral("Cannot read"),
         QStringLiteral("Не удаётся прочитать")},
        {"the import's report",
         {dir.filePath(QStringLiteral("n3")), QStringLiteral("--import"),
          jetFixtures + QStringLiteral("/register-3000.mdb"), QStringLiteral("--dry-run")},
         {},
         QStringLiteral("Every record can be imported."),
         QStringLiteral("Все записи можно перенести.")},
    };
    for (const Case &c : cases) {
        const InitDbRun english = initdb(home, c.args, c.input);
        // Both streams are joined because some rows expect an error and others a report, and the
        // language rule covers both. The English text is checked together with the absence of
        // Cyrillic, so a mixed output fails.
        const QString said = english.errors + english.output;
        EXPECT_TRUE(said.contains(c.english)) << c.what << ": " << said.toStdString();
        EXPECT_FALSE(hasCyrillic(said)) << c.what << ": " << said.toStdString();
        const InitDbRun russian = initdb(home, c.args, c.input, QStringLiteral("ru_RU.UTF-8"));
        EXPECT_TRUE((russian.errors + russian.output).contains(c.russian))
            << c.what << ": " << (russian.errors + russian.output).toStdString();
    }
    // The register open in a program: the restore refuses it in the run's language too.
    Store::Connection open;
    // The connection must stay open until both restores below have run, since it is what makes
    // them refuse. The copy itself is sound, so the refusal cannot come from damage.
    open.openFileForTools(database);
    const QStringList restore{QStringLiteral("--restore"), folder, copy};
    const InitDbRun english = initdb(home, restore, {});
    EXPECT_TRUE(english.errors.contains(QStringLiteral("is open in a program now"))) << english.errors.toStdString();
    EXPECT_FALSE(hasCyrillic(english.errors)) << english.errors.toStdString();
    EXPECT_TRUE(
        initdb(home, restore, {}, QStringLiteral("ru_RU.UTF-8")).errors.contains(QStringLiteral("сейчас открыт")));
}

TEST(InitDbTest, aSecondInstallationLeavesTheFirstOnesAccountAlone)
{
    QTemporaryDir home, dir;
    // Two installations under one home, so their accounts go into the same settings file. The test
    // shows that they are kept apart by installation folder.
    const QString demo = dir.filePath(QStringLiteral("demo")), second = dir.filePath(QStringLiteral("second"));
    ASSERT_EQ(initdb(home, {demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--save-settings")},
                     "demo\n")
                  .exitCode,
              0);
    // The password holds a blank, so reading it back as "x y" also shows that it survives being
    // stored in the settings file.
    const InitDbRun run = initdb(
        home, {second, QStringLiteral("--user"), QStringLiteral("clerk"), QStringLiteral("--save-settings")}, "x y\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString file = home.filePath(QStringLiteral(".config/Kerlan/Kerlan.conf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // Both objects are opened on the same file and differ only in the installation folder, which
    // selects the account that is read.
    const Settings::Account first = Settings::readAccount(Settings::InstallationSettings(demo, file));
    const Settings::Account other = Settings::readAccount(Settings::InstallationSettings(second, file));
    // User and password are joined so that one comparison covers both and a failure shows the
    // pair.
    EXPECT_EQ(first.user + "/" + first.password, "demo/demo");
    EXPECT_EQ(other.user + "/" + other.password, "clerk/x y");

    // A further user of an existing installation: the account is checked, then stored for that user.
    QTemporaryDir home2;
    // An existing folder is accepted here, unlike in a plain second run, because --save-settings
    // asks to store an account for it. The wrong password must fail the run and leave no settings
    // file at all; only then does the correct one below prove that the file came from a checked
    // account.
    EXPECT_NE(initdb(home2, {demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--save-settings")},
                     "wrong\n")
                  .exitCode,
              0);
    EXPECT_FALSE(QFileInfo::exists(home2.filePath(QStringLiteral(".config/Kerlan/Kerlan.conf"))));
    ASSERT_EQ(initdb(home2, {demo, QStringLiteral("--user"), QStringLiteral("demo"), QStringLiteral("--save-settings")},
                     "demo\n")
                  .exitCode,
              0);
    // Read from the second home's own file, so the account saved under the first home cannot
    // satisfy the check.
    const Settings::Account further = Settings::readAccount(
        Settings::InstallationSettings(demo, home2.filePath(QStringLiteral(".config/Kerlan/Kerlan.conf"))));
    EXPECT_EQ(further.user + "/" + further.password, "demo/demo");
}

// Both stages on a real Jet file that is not a register: the refusal names every table the
// register needs, nothing is made, and the old file is left byte for byte as it was.
TEST(InitDbTest, importRefusesAJetFileWithoutTheRegistersTablesAndChangesNothing)
{
    QTemporaryDir home, dir;
    const QString old = QStringLiteral(KERLAN_JET_FIXTURES "/nwind.mdb");
    const QString folder = dir.filePath(QStringLiteral("новый"));
    const auto bytes = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray before = bytes(old);
    // An unreadable file would give empty bytes both times, and the comparison at the end would
    // then pass without having compared anything.
    ASSERT_FALSE(before.isEmpty());
    // A full import, a dry run and an import with a code page given must end in the same refusal.
    // They share one target folder, which must still be absent after each of them.
    for (const QStringList &extra : {QStringList{}, QStringList{QStringLiteral("--dry-run")},
                                     QStringList{QStringLiteral("--code-page"), QStringLiteral("1252")}}) {
        const InitDbRun run = initdb(home, QStringList{folder, QStringLiteral("--import"), old} + extra, "пароль\n",
                                     QStringLiteral("ru_RU.UTF-8"));
        EXPECT_EQ(run.exitCode, 1) << extra.join(' ').toStdString();
        // Each table name is looked for in the output of a single run, so the tool has to gather
        // all the missing tables and may not stop at the first one.
        for (const char *table :
             {"facultet", "spec", "otdel", "formobuch", "oplata", "tb_prikaz", "abitur", "prikaz", "oblasti", "raion"})
            EXPECT_TRUE(run.errors.contains(QLatin1String(table))) << table << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(old)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("ничего не изменено"))) << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder)) << extra.join(' ').toStdString();
    }
    EXPECT_EQ(bytes(old), before);
}

TEST(InitDbTest, importArgumentsThatDoNotFitAreRefused)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("kerlan"));
    const QString old = QStringLiteral(KERLAN_JET_FIXTURES "/nwind.mdb");
    // The expected exit code tells two kinds of refusal apart. Code 2 is for arguments that do not
    // fit by themselves, such as "cp1251" where a number is needed; code 1 is for well-formed
    // arguments that cannot be carried out, such as the number 9999 or a file that is not there.
    // The last row uses the tool's own program file, which exists but is no Jet database.
    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {"no file after --import", {folder, QStringLiteral("--import")}, 2, "--import"},
        {"demo applicants as well",
         {folder, QStringLiteral("--import"), old, QStringLiteral("--applicants"), QStringLiteral("3")},
         2,
         "--applicants"},
        {"a dry run without an import", {folder, QStringLiteral("--dry-run")}, 2, "--import"},
        {"a code page that is not a number",
         {folder, QStringLiteral("--import"), old, QStringLiteral("--code-page"), QStringLiteral("cp1251")},
         2,
         "--code-page"},
        {"an unknown code page",
         {folder, QStringLiteral("--import"), old, QStringLiteral("--code-page"), QStringLiteral("9999")},
         1,
         "An unknown code page 9999"},
        {"a file that does not exist",
         {folder, QStringLiteral("--import"), dir.filePath(QStringLiteral("нет.mdb"))},
         1,
         "is not found"},
        {"a file of another kind",
         {folder, QStringLiteral("--import"), QStringLiteral(KERLAN_INITDB)},
         1,
         "is not a Microsoft Jet (Access) database"},
    };
    for (const auto &c : cases) {
        const InitDbRun run = initdb(home, c.args, "x\n");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << c.name << ": " << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.name;
    }
}

#ifndef Q_OS_WIN
// On a terminal the password is typed without echo: a session log (script) never holds it.
TEST(InitDbTest, aPasswordTypedOnATerminalIsNotEchoed)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("k"));
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(home)); // the English prompt waited for below
    // Joins both output streams so that the prompt and any echo end up in one text, whichever
    // stream they come through.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // `script` runs the command on a pseudo-terminal, which a plain pipe is not, so the tool
    // prompts. With -e it passes on the command's exit code, which is checked below. The command
    // goes through a shell, hence the quotes around the folder, and the log file goes to /dev/null
    // because the output is read from the process itself.
    p.start(QStringLiteral("script"), {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                                       QStringLiteral(KERLAN_INITDB) + " '" + folder + "' --user clerk --save-settings",
                                       QStringLiteral("/dev/null")});
    ASSERT_TRUE(p.waitForStarted());
    // Collects the output in pieces, as the prompt may arrive split over several reads. The 20
    // seconds limit each wait for new output, not the loop as a whole.
    QByteArray seen;
    // Type only once the prompt is there, as a person would.
    while (!seen.contains("Password for") && p.waitForReadyRead(20000))
        seen += p.readAll();
    ASSERT_TRUE(seen.contains("Password for")) << seen.toStdString();
    // The final "\n" stands for the Enter key. Sent before the prompt, the text could be echoed by
    // a terminal that still has echo on, and the test would fail for the wrong reason.
    p.write("tajnyj-parol\n");
    p.waitForFinished(60000);
    // Adds what arrived after the typing; an echo of the password would be in this part.
    seen += p.readAll();
    EXPECT_EQ(p.exitCode(), 0) << seen.toStdString();
    EXPECT_FALSE(seen.contains("tajnyj-parol")) << seen.toStdString();
    // Together with the exit code this shows that the password was taken and the installation
    // made, so the missing echo is not just the result of a run that stopped early.
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("system.mdw"))));
}
#endif

// A safety copy written and put back by the tool, as the README tells the committee to.
TEST(InitDbTest, backupThenRestoreAndADamagedCopyIsRefused)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("k"));
    ASSERT_EQ(initdb(home, {folder, QStringLiteral("--applicants"), QStringLiteral("5")}, "pw\n").exitCode, 0);
    QProcess p;
    // No password is written for a backup, and the run has to end without one.
    p.start(QStringLiteral(KERLAN_INITDB), {QStringLiteral("--backup"), folder});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Standard output carries the path of the new copy and nothing else, so a calling script can
    // use it directly. Trimming removes the line end; the path is then used as it stands in the
    // restore below.
    const QString copy = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(copy.startsWith(QDir(folder).filePath(QStringLiteral("backup/pk_base-")))) << copy.toStdString();

    const QString database = QDir(folder).filePath(QStringLiteral("data/pk_base.mdb"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.mdb"));
    QFile::copy(copy, damaged);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites one 4096-byte block at the middle, rounded down to a block boundary, and
        // leaves the start of the file intact.
        f.seek(f.size() / 2 / 4096 * 4096);
        f.write(QByteArray(4096, 'Z'));
    }
    // With the register gone, the file's presence tells the outcomes apart: it must still be
    // absent after the refused copy and be back after the sound one.
    QFile::remove(database);
    const InitDbRun refused = initdb(home, {QStringLiteral("--restore"), folder, damaged}, {});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("is damaged"))) << refused.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(database));
    const InitDbRun restored = initdb(home, {QStringLiteral("--restore"), folder, copy}, {});
    EXPECT_EQ(restored.exitCode, 0) << restored.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(database));
    // Leaving out the copy's path is a fault in the arguments, so the code is 2 and not the 1
    // given for a damaged copy.
    EXPECT_EQ(initdb(home, {QStringLiteral("--restore"), folder}, {}).exitCode, 2);
}

#ifndef Q_OS_WIN
// A restore killed before its copy took the register's place: the next --restore names the
// interrupted one and completes it before its own, and the register is whole all along.
TEST(InitDbTest, theNextRestoreNamesAndCompletesARestoreThatWasKilled)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("k"));
    ASSERT_EQ(initdb(home, {folder, QStringLiteral("--applicants"), QStringLiteral("5")}, "pw\n").exitCode, 0);
    const std::string database = QDir(folder).filePath(QStringLiteral("data/pk_base.mdb")).toStdString();
    const std::string copy = Store::writeSafetyCopy(database, Store::safetyCopiesFolder(database), 1798000000);
    // Killed once the copy is whole beside the register, before it takes its place.
    ASSERT_TRUE(TestSupport::restoreKilledAtStep(copy, database, 1798000100, 5));
    // Checked before the next run starts, so that a register repaired by that run cannot hide one
    // broken by the kill.
    EXPECT_NO_THROW(Store::checkRegisterFile(database));
    // This restore succeeds with code 0 and still reports on standard error, since the note about
    // the interrupted one is information and not a failure. Both restores use the same copy, so
    // its path is expected in the text.
    const InitDbRun again = initdb(home, {QStringLiteral("--restore"), folder, QString::fromStdString(copy)}, {});
    EXPECT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_TRUE(again.errors.contains(QStringLiteral("was cut short"))) << again.errors.toStdString();
    EXPECT_TRUE(again.errors.contains(QString::fromStdString(copy))) << again.errors.toStdString();
    EXPECT_NO_THROW(Store::checkRegisterFile(database));
    // The file beside the register with ".restore" added to its name must be gone, or a later
    // restore could take it for an unfinished one.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(database + ".restore")));
}
#endif

// --publish for a scheduled job: a new folder per run, the names as the installation's setting
// says unless --names says otherwise; a wrong style is refused before anything is made.
TEST(InitDbTest, publishesTheRankedListsIntoANewFolderEachRun)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("k")), site = dir.filePath(QStringLiteral("site"));
    ASSERT_EQ(initdb(home,
                     {folder, QStringLiteral("--applicants"), QStringLiteral("40"), QStringLiteral("--seed"),
                      QStringLiteral("4")},
                     "pw\n")
                  .exitCode,
              0);
    // Runs one publication and returns the first line of standard output, which is the path of the
    // new folder. `extra` is added at the end of the command, so a call can override the stored
    // setting.
    const auto publish = [&](const QStringList &extra) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the tool at the same .config folder that the settings below are written to;
        // otherwise it would not see the stored style of names.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KERLAN_INITDB), QStringList{folder, QStringLiteral("--publish"), site} + extra);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')).value(0);
    };
    {
        Settings::InstallationSettings settings(folder, home.filePath(QStringLiteral(".config/Kerlan/Kerlan.conf")));
        settings.setValue(QStringLiteral("Publication/Names"), QStringLiteral("number"));
        // Writes the value to disk now, because the tool is a separate process and can only read
        // it from the file.
        settings.sync();
    }
    const QString first = publish({});
    const QString second = publish({QStringLiteral("--names"), QStringLiteral("full")});
    ASSERT_TRUE(first.startsWith(site + QLatin1Char('/'))) << first.toStdString();
    // The two runs follow each other closely, so the folder names must differ even when there is
    // hardly any time between them.
    ASSERT_NE(first, second);
    const QStringList csv = QDir(first).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(csv.isEmpty());
    // The style of names changes what is in the lists but not which files are written. This
    // equality is also what allows csv[0] to be opened in both folders.
    EXPECT_EQ(QDir(second).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name), csv);
    QFile numbered(QDir(first).filePath(csv[0])), named(QDir(second).filePath(csv[0]));
    ASSERT_TRUE(numbered.open(QIODevice::ReadOnly) && named.open(QIODevice::ReadOnly));
    // The header line alone tells the styles apart: a number column where the setting applied, and
    // the three name columns where --names full overrode it.
    EXPECT_TRUE(numbered.readLine().contains("Номер"));
    EXPECT_TRUE(named.readLine().contains("Фамилия;Имя;Отчество"));

    QProcess bad;
    bad.start(QStringLiteral(KERLAN_INITDB),
              {folder, QStringLiteral("--publish"), site, QStringLiteral("--names"), QStringLiteral("everything")});
    ASSERT_TRUE(bad.waitForFinished(60000));
    EXPECT_EQ(bad.exitCode(), 2);
    // Two folders for the two successful runs. The run with the unknown style must not have added
    // a third, not even an empty one.
    EXPECT_EQ(QDir(site).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

// One account a clerk on a single desk: the workgroup file takes further accounts, and the log
// names the clerk who made each change.
TEST(InitDbTest, aFurtherAccountLogsOnAndTheLogNamesIt)
{
    QTemporaryDir home, dir;
    const QString folder = dir.filePath(QStringLiteral("k"));
    ASSERT_EQ(initdb(home, {folder, QStringLiteral("--applicants"), QStringLiteral("2")}, "admin-pw\n").exitCode, 0);
    const InitDbRun added = initdb(home, {folder, QStringLiteral("--add-user"), QStringLiteral("Петрова")}, "её\n");
    ASSERT_EQ(added.exitCode, 0) << added.errors.toStdString();
    // The same name in capitals must count as the same account, so the comparison of names has to
    // ignore case for Cyrillic letters too.
    const InitDbRun twice = initdb(home, {folder, QStringLiteral("--add-user"), QStringLiteral("ПЕТРОВА")}, "x\n");
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_TRUE(twice.errors.contains(QStringLiteral("is already in the workgroup file")))
        << twice.errors.toStdString();

    const QString database = QDir(folder).filePath(QStringLiteral("data/pk_base.mdb"));
    const QString workgroup = QDir(folder).filePath(QStringLiteral("system.mdw"));
    const std::string text = Settings::connectionText(database, workgroup).toStdString();
    {
        Store::Connection admin;
        // Adding an account rewrites the workgroup file's content, so the first account is tried
        // again to show that it still logs on with its own password.
        EXPECT_NO_THROW(admin.open(text, "Admin", "admin-pw"));
    }
    Store::Connection clerk;
    clerk.open(text, "Петрова", "её");
    Store::Recordset rs;
    rs.open("select * from abitur order by abitur.kod_id;", clerk, 2, 3, 1);
    // The rows are ordered by kod_id, so the change falls on the first applicant, which is why the
    // log line below speaks of applicant 1.
    rs.setField("family", "Изменила");
    rs.update();
    QProcess log;
    log.start(QStringLiteral(KERLAN_INITDB), {QStringLiteral("--log"), folder});
    ASSERT_TRUE(log.waitForFinished(60000));
    // The expected text starts with the end of the time column and goes on with the name as the
    // account was added. The change was made through the clerk's connection, so finding Admin here
    // would mean that the log does not follow the logon.
    EXPECT_TRUE(
        QString::fromUtf8(log.readAllStandardOutput()).contains(QStringLiteral(" UTC  Петрова  applicant 1 changed")));
}

} // namespace
