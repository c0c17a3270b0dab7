// kerlan-initdb FOLDER [--applicants N] [--seed S] [--user NAME] [--save-settings]
// kerlan-initdb FOLDER --import OLD.mdb [--code-page N] [--dry-run] [--user NAME] [--save-settings]
// kerlan-initdb --backup FOLDER [DEST]      kerlan-initdb --restore FOLDER COPY
// kerlan-initdb --server CONNSTRING [--user NAME] [--applicants N] [--seed S] [--from FOLDER]
// kerlan-initdb --log FOLDER | --log --server CONNSTRING [--applicant KEY]
//
// Creates, under the program folder FOLDER, data/pk_base.mdb with all tables and a demo set of
// reference data and N generated applicants, and system.mdw with one account whose password is
// read from standard input (never from the command line). --save-settings also stores the
// account in the program's settings. Existing files are never overwritten.
//
// With --import the new register is filled from a committee's earlier Jet register instead of
// demo data (--code-page: the code page of a Jet 3 file's texts, 1251 unless given). The old file
// is only read. The import's report goes to standard output and into data/import-report.txt;
// --dry-run reads and checks everything, prints the report and writes nothing (no password is
// asked). Exit status: 0 done, 1 failed (nothing was made), 2 bad arguments, 3 done but some rows
// were refused (the report names each one).
//
// --backup writes a consistent safety copy of FOLDER's register (SQLite's online backup API, so a
// running program may go on working) named pk_base-YYYYMMDD-HHMMSS.mdb into DEST or FOLDER/backup,
// and prints its path. --restore checks COPY (integrity and schema) and puts it in the register's
// place while no program has it open; the replaced file is kept beside it.
//
// --server sets up a register on a PostgreSQL server instead (see ServerSetUp.h); --log prints who
// changed what in a register, newest first.
#include "DemoData.h"
#include "Messages.h"
#include "ServerSetUp.h"

#include "app/Account.h"
#include "app/CommandLine.h"
#include "app/InstallationSettings.h"
#include "app/Keyring.h"
#include "app/ProgramPaths.h"
#include "legacy/JetFile.h"
#include "legacy/LegacyImport.h"
#include "platform/Arguments.h"
#include "store/Error.h"
#include "store/SafetyCopies.h"
#include "store/Workgroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

namespace {

using Tools::readPassword;
using Tools::say;

// Parses text as a whole number and accepts it only within lo..hi, both ends included. out is
// written even on failure: with the range 0..32767, "70000" leaves 70000 in it and "12x" leaves 0,
// both with false returned. A caller must therefore stop on false and not go on with out, as the
// callers in main do.
bool toInt(const QString &text, long long lo, long long hi, long long &out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok && out >= lo && out <= hi;
}

// The last line of every failure: whatever went wrong, the files are as they were.
std::string nothingChanged()
{
    // Ends with its own line break, so callers stream it straight after the line that gives the
    // reason.
    return "kerlan-initdb: " + say(QStringLiteral("ничего не изменено."), QStringLiteral("nothing was changed.")) + "\n";
}

// One line on the terminal per table, rewritten as its rows go by.
class ProgressLine {
public:
    // The words are chosen once here, in the user's language, and reused for every update.
    explicit ProgressLine(std::string what)
        : m_what(std::move(what)), m_rows(say(QStringLiteral(" строк"), QStringLiteral(" rows")))
    {
    }
    // Closes an open progress line when an exception leaves the scope too, so the error message
    // printed by the handler starts on a line of its own.
    ~ProgressLine() { finish(); }
    void operator()(const std::string &table, std::size_t rows)
    {
        // A new table name ends the previous table's line. For the first table m_table is still
        // empty, so finish() prints nothing.
        if (table != m_table)
            finish();
        m_table = table;
        // The carriage return goes back to the start of the line and no line break follows, so the
        // next call for the same table writes over this text. The flush shows it at once.
        std::cerr << "\r" << m_what << " " << table << ": " << rows << m_rows << std::flush;
    }
    void finish()
    {
        if (!m_table.empty())
            std::cerr << "\n";
        // The empty name marks the line as closed. That makes a second finish() harmless, as when
        // the owner calls it and the destructor then does so again.
        m_table.clear();
    }

private:
    std::string m_what;
    std::string m_rows;
    std::string m_table;
};

// Reads and checks the old register; raises Store::Error when it cannot become a register.
Legacy::ImportPlan readOldRegister(const QString &path, int codePage)
{
    const Legacy::JetFile file(path.toStdString(), codePage);
    ProgressLine progress(say(QStringLiteral("Чтение"), QStringLiteral("Reading")));
    // std::ref makes the reader work on this very object. A copy would keep its own m_table, so
    // the finish() below would not know that a line is open, and the copy's destructor would print
    // a line break of its own.
    const auto tables = Legacy::readLegacyTables(file, std::ref(progress));
    progress.finish();
    try {
        return Legacy::planImport(tables);
    } catch (const Store::Error &e) {
        // planImport gets only the tables and not the file they came from, so the path is put in
        // front of its description here; number and source are kept. Errors raised while the file
        // is opened or read come from outside this try block and pass through unaltered.
        throw Store::Error(e.number(), path.toStdString() + ": " + e.description(), e.source());
    }
}

// Writes the import report to a new file, or raises Store::Error. The caller's handler then
// removes the whole new register, so a register is not left behind without its report.
void writeReportFile(const QString &path, const std::string &report)
{
    QFile out(path);
    const QByteArray bytes = QByteArray::fromStdString(report);
    // NewOnly makes the open fail if the file exists, so an earlier report cannot be overwritten.
    // QFile buffers its writes, so a full disk may show only at flush(); without that call the
    // failure would go unnoticed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw Store::Error(Store::ErrorNumber::ProviderError, "не удалось записать отчёт " + path.toStdString(),
                           "kerlan-initdb");
}

// Stores the account in the installation's settings (the password in the desktop's keyring where
// there is one) and says where; raises Store::Error when the settings cannot be written.
void storeAccount(const QString &folder, const QString &user, const std::string &password)
{
    App::InstallationSettings settings(folder);
    // writeAccount returns where the password ended up, which the message below needs. The keyring
    // is passed as a plain pointer inside the same expression, so an owner returned by value lives
    // until the call is over.
    const App::PasswordPlace place =
        App::writeAccount(settings, user, QString::fromStdString(password), App::desktopKeyring().get());
    // The settings are written out and checked before anything is reported, so the message below
    // appears only when the account has been stored.
    if (settings.sync() != QSettings::NoError)
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "не удалось записать настройки " + settings.fileName().toStdString(), "kerlan-initdb");
    const bool keyring = place == App::PasswordPlace::Keyring;
    std::cerr << say(QStringLiteral("Учётная запись сохранена в %1 (группа %2); пароль — %3")
                         .arg(settings.fileName(), settings.group(),
                              keyring ? QStringLiteral("в связке ключей рабочего стола")
                                      : QStringLiteral("в этом же файле, доступном только владельцу")),
                     QStringLiteral("Account stored in %1 (group %2); the password %3")
                         .arg(settings.fileName(), settings.group(),
                              keyring ? QStringLiteral("in the desktop's keyring")
                                      : QStringLiteral("in that file, readable by its owner only")))
              << "\n";
}

} // namespace

// Handles the modes in turn, each returning its own exit status: first --log and --server, then
// --backup and --restore, and last the creation of a register in a folder, by import or with demo
// data. In that last part the order matters: arguments are checked first, then existing files,
// then the old register, then the password is asked, and only after that is anything written.
int main(int argc, char **argv)
{
    App::CommandLine line(
        QStringLiteral("kerlan-initdb"),
        {QStringLiteral("Создаёт в папке программы ПАПКА базу data/pk_base.mdb и файл рабочей группы system.mdw с "
                        "одной учётной записью; пароль читается со стандартного ввода (на терминале — без "
                        "отображения). Существующие файлы не перезаписываются."),
         QStringLiteral("Creates, in the program folder FOLDER, the database data/pk_base.mdb and the workgroup file "
                        "system.mdw with one account; the password is read from standard input (not echoed on a "
                        "terminal). Existing files are never overwritten.")},
        {QStringLiteral("ПАПКА"), QStringLiteral("FOLDER")});
    // The range in this text repeats the limits passed to toInt in two places below, for --server
    // and for a folder; a change has to be made in all of them.
    line.addOption({QStringLiteral("applicants")},
                   {QStringLiteral("добавить N созданных демонстрационных абитуриентов (0–32767)"),
                    QStringLiteral("add N generated demo applicants (0-32767)")},
                   {QStringLiteral("N"), QStringLiteral("N")});
    line.addOption({QStringLiteral("seed")},
                   {QStringLiteral("начальное число генератора демонстрационных данных"),
                    QStringLiteral("seed of the demo data generator")},
                   {QStringLiteral("S"), QStringLiteral("S")});
    // The default holds for a register in a folder only; --server has none and insists on this
    // option.
    line.addOption({QStringLiteral("user")},
                   {QStringLiteral("имя учётной записи (по умолчанию Admin)"),
                    QStringLiteral("name of the account (default Admin)")},
                   {QStringLiteral("ИМЯ"), QStringLiteral("NAME")});
    line.addOption({QStringLiteral("import")},
                   {QStringLiteral("заполнить реестр из прежнего реестра комиссии в файле Jet (Access) вместо "
                                   "демонстрационных данных; старый файл только читается"),
                    QStringLiteral("fill the register from the committee's earlier Jet (Access) register instead of "
                                   "demo data; the old file is only read")},
                   {QStringLiteral("СТАРЫЙ.mdb"), QStringLiteral("OLD.mdb")});
    line.addOption({QStringLiteral("code-page")},
                   {QStringLiteral("кодовая страница текстов файла Jet 3 (по умолчанию 1251)"),
                    QStringLiteral("code page of a Jet 3 file's texts (default 1251)")},
                   {QStringLiteral("N"), QStringLiteral("N")});
    line.addOption({QStringLiteral("dry-run")},
                   {QStringLiteral("с --import: прочитать и проверить всё, показать отчёт и ничего не записывать"),
                    QStringLiteral("with --import: read and check everything, print the report, write nothing")});
    line.addOption({QStringLiteral("save-settings")},
                   {QStringLiteral("записать учётную запись в настройки этой установки"),
                    QStringLiteral("store the account in this installation's settings")});
    line.addOption({QStringLiteral("backup")},
                   {QStringLiteral("ПАПКА [КУДА]: записать страховую копию реестра (по умолчанию в ПАПКА/backup), "
                                   "в том числе пока программа работает"),
                    QStringLiteral("FOLDER [DEST]: write a safety copy of the register (into FOLDER/backup unless "
                                   "given), also while the program runs")});
    line.addOption({QStringLiteral("restore")},
                   {QStringLiteral("ПАПКА КОПИЯ: проверить копию и поставить её на место реестра (программа должна "
                                   "быть закрыта; прежний файл сохраняется рядом)"),
                    QStringLiteral("FOLDER COPY: check the copy and put it in the register's place (the program must "
                                   "be closed; the replaced file is kept beside it)")});
    line.addOption({QStringLiteral("server")},
                   {QStringLiteral("создать реестр в пустой базе сервера PostgreSQL по строке подключения libpq (без "
                                   "пароля: он берётся из ~/.pgpass); с --log — показать историю этого реестра"),
                    QStringLiteral("set up the register in an empty database of a PostgreSQL server named by a libpq "
                                   "connection string (no password: it comes from ~/.pgpass); with --log, show that "
                                   "register's history")},
                   {QStringLiteral("СТРОКА"), QStringLiteral("CONNSTRING")});
    line.addOption({QStringLiteral("from")},
                   {QStringLiteral("с --server: перенести на сервер реестр папки программы ПАПКА (все таблицы и ключи)"),
                    QStringLiteral("with --server: move the register of the program folder FOLDER to the server (every "
                                   "table and key)")},
                   {QStringLiteral("ПАПКА"), QStringLiteral("FOLDER")});
    line.addOption({QStringLiteral("log")},
                   {QStringLiteral("показать, кто и что менял в реестре (сначала новые записи)"),
                    QStringLiteral("show who changed what in the register (newest first)")});
    line.addOption({QStringLiteral("applicant")},
                   {QStringLiteral("с --log: только изменения абитуриента с этим ключом"),
                    QStringLiteral("with --log: only the changes of the applicant with this key")},
                   {QStringLiteral("КЛЮЧ"), QStringLiteral("KEY")});
    // Allows for the mode with the most arguments, such as a folder and a copy for --restore. How
    // many a mode really takes is checked further down, mode by mode.
    line.setPositional(0, 2);
    // A value here means that the run ends at once with that exit status; without one, the parsed
    // options are ready for use.
    if (const auto stop = line.parse(Platform::commandLineArguments(argc, argv)))
        return *stop;
    // Both options share this branch because they combine: --log with --server reads the history
    // from the server, while --server alone sets up a register there.
    if (line.isSet(QStringLiteral("log")) || line.isSet(QStringLiteral("server"))) {
        const bool log = line.isSet(QStringLiteral("log"));
        const std::string server = line.value(QStringLiteral("server")).toStdString();
        // Only --log without a server text needs a folder. So "--log F" wants one, while "--log
        // --server X" and "--server X" want none.
        const qsizetype wantFolders = log && server.empty() ? 1 : 0;
        if (line.positional().size() != wantFolders)
            return line.fail({log && server.empty() ? QStringLiteral("--log: укажите папку программы или --server")
                                                    : QStringLiteral("с --server папка программы не указывается"),
                              log && server.empty() ? QStringLiteral("--log takes the program folder or --server")
                                                    : QStringLiteral("--server takes no program folder")});
        // Catches an option that is present with an empty text. "--log F --server" with an empty
        // value passes the folder count above, since one folder is wanted then, and would
        // otherwise quietly show the folder's history.
        if (line.isSet(QStringLiteral("server")) && server.empty())
            return line.fail({QStringLiteral("после --server нужна строка подключения"),
                              QStringLiteral("--server takes a connection string")});
        if (log) {
            // Stays empty unless --applicant is given, and then no key limits the history.
            std::optional<std::int32_t> key;
            long long k = 0;
            if (line.isSet(QStringLiteral("applicant"))) {
                // The upper limit is the largest 32-bit signed integer, so the cast below keeps
                // the value; zero and negative keys are refused.
                if (!toInt(line.value(QStringLiteral("applicant")), 1, 2147483647LL, k))
                    return line.fail({QStringLiteral("после --applicant нужен ключ абитуриента (целое число)"),
                                      QStringLiteral("--applicant takes an applicant's key (a whole number)")});
                key = static_cast<std::int32_t>(k);
            }
            // value(0) gives an empty string when the list is empty, as it is with --server, where
            // first() would not be allowed.
            return Tools::printHistory(line.positional().value(0), server, key, std::cout);
        }
        // Both stay 0 when their options are absent, so a plain --server run adds no applicants.
        long long n = 0, s = 0;
        if (line.isSet(QStringLiteral("applicants")) && !toInt(line.value(QStringLiteral("applicants")), 0, 32767, n))
            return line.fail({QStringLiteral("после --applicants нужно число от 0 до 32767"),
                              QStringLiteral("--applicants takes a number from 0 to 32767")});
        // The limit is the largest 32-bit unsigned number, so the seed survives the cast in the
        // call below.
        if (line.isSet(QStringLiteral("seed")) && !toInt(line.value(QStringLiteral("seed")), 0, 4294967295LL, s))
            return line.fail({QStringLiteral("после --seed нужно число от 0 до 4294967295"),
                              QStringLiteral("--seed takes a number from 0 to 4294967295")});
        const QString from = line.value(QStringLiteral("from"));
        // A copied register brings its own applicants, so asking for generated ones as well is
        // refused instead of being ignored.
        if (!from.isEmpty() && line.isSet(QStringLiteral("applicants")))
            return line.fail({QStringLiteral("--from переносит готовый реестр; --applicants с ним не сочетается"),
                              QStringLiteral("--from moves an existing register; --applicants does not go with it")});
        const QString user = line.isSet(QStringLiteral("user")) ? line.value(QStringLiteral("user")) : QString();
        if (user.isEmpty())
            return line.fail({QStringLiteral("--server: укажите --user ИМЯ — пользователя рабочих мест"),
                              QStringLiteral("--server needs --user NAME, the desks' login")});
        // An empty folder text selects the demo data inside setUpServer. The casts are lossless
        // after the range checks above.
        return Tools::setUpServer(server, user, static_cast<int>(n), static_cast<std::uint32_t>(s), from);
    }
    // From here on a folder is required. This check also guards the first() and last() calls
    // below, which need a list that is not empty.
    if (line.positional().isEmpty())
        return line.fail({QStringLiteral("укажите папку программы"), QStringLiteral("give the program folder")});
    const bool backup = line.isSet(QStringLiteral("backup")), restore = line.isSet(QStringLiteral("restore"));
    if (backup && restore)
        return line.fail({QStringLiteral("--backup и --restore не сочетаются"),
                          QStringLiteral("--backup and --restore do not go together")});
    // --restore needs both of its arguments. --backup is content with one or two, since its
    // destination has a default.
    if (restore && line.positional().size() != 2)
        return line.fail({QStringLiteral("--restore: укажите папку программы и файл копии"),
                          QStringLiteral("--restore takes the program folder and the copy's file")});
    // Creating a register takes the folder alone. With two arguments at most let through by the
    // parser, the last one is the one too many, so that is the one named.
    if (!backup && !restore && line.positional().size() != 1)
        return line.fail({QStringLiteral("лишний аргумент %1").arg(line.positional().last()),
                          QStringLiteral("unexpected argument %1").arg(line.positional().last())});
    if (backup || restore) {
        const QString programFolder = line.positional().first();
        // The same place under the folder as the one a new register gets further down; the two
        // must stay alike for copies to be taken of the right file.
        const std::string database =
            QDir(programFolder).filePath(QStringLiteral("data/pk_base.mdb")).toStdString();
        try {
            if (backup) {
                // A second argument names the destination; otherwise the store derives the folder
                // from the database path.
                const std::string dest = line.positional().size() > 1 ? line.positional().at(1).toStdString()
                                                                      : Store::safetyCopiesFolder(database);
                const std::string copy = Store::writeSafetyCopy(database, dest, std::time(nullptr));
                // Standard output carries the bare path and nothing else, so a script can capture
                // it; the sentence for the user goes to standard error.
                std::cout << copy << "\n";
                std::cerr << say(QStringLiteral("Страховая копия записана: "), QStringLiteral("Safety copy written: "))
                          << copy << "\n";
            } else {
                // The result is the path under which the replaced file was kept. It can be empty,
                // and then the line about the kept file is left out.
                const std::string kept =
                    Store::restoreSafetyCopy(line.positional().at(1).toStdString(), database, std::time(nullptr));
                const QString from = line.positional().at(1), to = QString::fromStdString(database);
                std::cerr << say(QStringLiteral("Реестр %1 восстановлен из копии %2.").arg(to, from),
                                 QStringLiteral("Restored %1 from %2.").arg(to, from))
                          << "\n";
                if (!kept.empty())
                    std::cerr << say(QStringLiteral("Прежний файл сохранён как "),
                                     QStringLiteral("The replaced file is kept as "))
                              << kept << "\n";
            }
        } catch (const std::exception &e) {
            // Covers both modes: every std::exception from the copy or the restore ends in the
            // reason, the closing line and status 1.
            std::cerr << "kerlan-initdb: " << e.what() << "\n" << nothingChanged();
            return 1;
        }
        return 0;
    }

    // Only the folder mode gets this far, so the modes above run without an application object. Qt
    // takes the names set below into its default settings location, so they are set before
    // storeAccount opens any settings.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));

    const QString folder = line.positional().first();
    QString user = QStringLiteral("Admin");
    // These are the values for absent options: no applicants, seed 0 and code page 1251. toInt
    // overwrites them only when its option is given, because it stands behind isSet in each
    // condition.
    long long applicants = 0, seed = 0, codePage = 1251;
    const QString importPath = line.value(QStringLiteral("import"));
    const bool dryRun = line.isSet(QStringLiteral("dry-run"));
    const bool saveSettings = line.isSet(QStringLiteral("save-settings"));
    if (line.isSet(QStringLiteral("applicants")) && !toInt(line.value(QStringLiteral("applicants")), 0, 32767, applicants))
        return line.fail({QStringLiteral("после --applicants нужно число от 0 до 32767"),
                          QStringLiteral("--applicants takes a number from 0 to 32767")});
    if (line.isSet(QStringLiteral("seed")) && !toInt(line.value(QStringLiteral("seed")), 0, 4294967295LL, seed))
        return line.fail({QStringLiteral("после --seed нужно число от 0 до 4294967295"),
                          QStringLiteral("--seed takes a number from 0 to 4294967295")});
    // Comes before the checks below because they take an empty importPath to mean that --import
    // was not given.
    if (line.isSet(QStringLiteral("import")) && importPath.isEmpty())
        return line.fail({QStringLiteral("после --import нужен файл прежнего реестра"),
                          QStringLiteral("--import takes the old register's file")});
    // Refuses the demo options with an import, even when they are given as 0, because what counts
    // is that the option is present and not its value.
    if (!importPath.isEmpty() && (line.isSet(QStringLiteral("applicants")) || line.isSet(QStringLiteral("seed"))))
        return line.fail({QStringLiteral("--import заполняет реестр из старого файла; --applicants и --seed с ним не "
                                         "сочетаются"),
                          QStringLiteral("--import fills the register from the old file; --applicants and --seed do "
                                         "not go with it")});
    // Without an import there is nothing to try out or decode. If --dry-run were ignored here, a
    // user expecting a trial would get a real register.
    if (importPath.isEmpty() && (dryRun || line.isSet(QStringLiteral("code-page"))))
        return line.fail({QStringLiteral("--dry-run и --code-page используются только с --import"),
                          QStringLiteral("--dry-run and --code-page go with --import")});
    // Applies when an import is under way, as the check above has seen to that. The range fits an
    // int, so the later cast is lossless.
    if (line.isSet(QStringLiteral("code-page")) && !toInt(line.value(QStringLiteral("code-page")), 1, 65535, codePage))
        return line.fail({QStringLiteral("после --code-page нужен номер кодовой страницы Windows, например 1251"),
                          QStringLiteral("--code-page takes a Windows code page number, such as 1251")});
    // An explicitly empty name is an error and does not fall back to Admin.
    if (line.isSet(QStringLiteral("user"))) {
        user = line.value(QStringLiteral("user"));
        if (user.isEmpty())
            return line.fail({QStringLiteral("после --user нужно имя"), QStringLiteral("--user takes a name")});
    }

    const QString dataDir = QDir(folder).filePath(QStringLiteral("data"));
    const QString database = QDir(dataDir).filePath(QStringLiteral("pk_base.mdb"));
    const QString workgroup = QDir(folder).filePath(QStringLiteral("system.mdw"));
    // An installation that is already there: --save-settings alone stores a further user's account
    // after the workgroup file has accepted it, and changes nothing else.
    const bool accountOnly = saveSettings && !line.isSet(QStringLiteral("applicants")) && importPath.isEmpty() &&
                             QFileInfo::exists(database) && QFileInfo::exists(workgroup);
    // Lies beside the database in the data folder, so that folder must exist before the report is
    // written.
    const QString reportFile = QDir(dataDir).filePath(QStringLiteral("import-report.txt"));
    // Refuses to start when a file to be made is already there. A left-over report matters only to
    // an import, since a demo run does not write one. With accountOnly the database and workgroup
    // are expected to exist, so the loop lets them pass. If only one of the two exists,
    // accountOnly is false and the run stops here. --dry-run goes through the same check, although
    // it writes nothing.
    for (const QString &made : {database, workgroup, reportFile}) {
        if (!accountOnly && QFileInfo::exists(made) && (made != reportFile || !importPath.isEmpty())) {
            std::cerr << "kerlan-initdb: "
                      << say(QStringLiteral("%1 уже существует; ничего не изменено.").arg(made),
                             QStringLiteral("%1 already exists; nothing was changed.").arg(made))
                      << "\n";
            return 1;
        }
    }

    // The old register is read and checked before anything is made or asked, so a file that cannot
    // become a register costs nothing.
    std::optional<Legacy::ImportPlan> plan;
    // plan is filled only for an import; whether it holds a value later decides between the
    // imported rows and the demo data, and which closing message is printed.
    if (!importPath.isEmpty()) {
        try {
            plan = readOldRegister(importPath, static_cast<int>(codePage));
        } catch (const std::exception &e) {
            std::cerr << "kerlan-initdb: " << e.what() << "\n" << nothingChanged();
            return 1;
        }
        // The true in the call marks the report as one of a trial run; the real import passes
        // false. The status follows the same rule in both: with no refused rows it is 0, with two
        // refused rows it is 3.
        if (dryRun) {
            std::cout << Legacy::importReport(*plan, importPath.toStdString(), database.toStdString(), true);
            return plan->refusedCount() == 0 ? 0 : 3;
        }
    }

    // Asked only now, so that bad arguments, existing files, an unreadable old register or a dry
    // run end before the user has to type anything.
    std::string password;
    if (!readPassword(user, QStringLiteral("ничего не изменено."), QStringLiteral("nothing was changed."), password))
        return 1;

    // The connection is opened with the given name and password before storeAccount runs, so an
    // account that fails to open the register is not stored. This branch returns in either case,
    // and the creation steps below never touch the existing files.
    if (accountOnly) {
        try {
            Store::Connection connection;
            connection.open(App::connectionText(database, workgroup).toStdString(), user.toStdString(), password);
            storeAccount(folder, user, password);
            std::cerr << say(QStringLiteral("База данных не изменена."), QStringLiteral("The database was not changed."))
                      << "\n";
            return 0;
        } catch (const Store::Error &e) {
            std::cerr << "kerlan-initdb: " << e.description() << "\n" << nothingChanged();
            return 1;
        }
    }

    // A run that fails part-way removes what it made, so that it can simply be run again.
    const bool folderExisted = QFileInfo::exists(folder);
    // Both folders are looked up before mkpath creates them; afterwards there would be no telling
    // which were there already, and undo could remove an empty folder that belongs to the user.
    const bool dataDirExisted = QFileInfo::exists(dataDir);
    // Each flag records that a file belongs to this run, so undo leaves alone those that it did
    // not get to.
    bool madeDatabase = false, madeWorkgroup = false, madeReport = false;
    std::string report;
    // Captures by reference, so it sees the flags as they stand at the moment of failure. If
    // creating the workgroup file fails, for example, only madeDatabase is true and only the
    // database is deleted. Files go before folders, and data before its parent, because rmdir
    // removes only empty directories; a folder holding anything else therefore stays.
    const auto undo = [&] {
        if (madeReport)
            QFile::remove(reportFile);
        if (madeWorkgroup)
            QFile::remove(workgroup);
        if (madeDatabase)
            QFile::remove(database);
        if (!dataDirExisted)
            QDir().rmdir(dataDir);
        if (!folderExisted)
            QDir().rmdir(folder);
    };
    try {
        QDir().mkpath(dataDir);
        Store::createDatabase(database.toStdString());
        // Set only after the call has returned, so when createDatabase raises an error, undo does
        // not delete a file at that path.
        madeDatabase = true;
        // Must come before the connection is opened, because the connection text names the
        // workgroup file and the login uses the account made here.
        Store::Workgroup::create(workgroup.toStdString(), user.toStdString(), password);
        madeWorkgroup = true;
        // Local to the try block on purpose of cleanup: stack unwinding destroys the connection
        // before a handler runs, so undo deletes files that this object no longer uses.
        Store::Connection connection;
        connection.open(App::connectionText(database, workgroup).toStdString(), user.toStdString(), password);
        if (plan) {
            ProgressLine progress(say(QStringLiteral("Запись"), QStringLiteral("Writing")));
            // Passed by reference for the same reason as in readOldRegister: the finish() below
            // has to act on the object that printed the lines.
            Legacy::writeImport(connection, *plan, std::ref(progress));
            progress.finish();
            report = Legacy::importReport(*plan, importPath.toStdString(), database.toStdString(), false);
            // Unlike the other flags this one is set before its step, because writeReportFile can
            // fail after creating the file, and undo must then remove the incomplete report. The
            // check at the start has already ruled out an older report.
            madeReport = true;
            writeReportFile(reportFile, report);
        } else {
            // The reference tables are filled before the applicants, in the same order as on a
            // server. With no --applicants the count is 0.
            Tools::fillReference(connection);
            Tools::addApplicants(connection, static_cast<int>(applicants), static_cast<std::uint32_t>(seed));
        }
        // Comes last because undo removes files and folders but does not take back stored
        // settings; a failure while filling the register thus leaves no account behind for a
        // register that is gone.
        if (saveSettings) {
            storeAccount(folder, user, password);
        }
    } catch (const Store::Error &e) {
        // Handlers are tried in order, so this one stands before the general one and can print the
        // store's own description; other exceptions have only what().
        undo();
        std::cerr << "kerlan-initdb: " << e.description() << "\n" << nothingChanged();
        return 1;
    } catch (const std::exception &e) {
        undo();
        std::cerr << "kerlan-initdb: " << e.what() << "\n" << nothingChanged();
        return 1;
    }
    // The report goes to standard output as in a dry run, while the closing sentence goes to
    // standard error, so redirected output holds the report alone.
    if (plan) {
        std::cout << report;
        std::cerr << say(QStringLiteral("Создан реестр %1 из %2; отчёт: %3").arg(database, importPath, reportFile),
                         QStringLiteral("Created the register %1 from %2; report: %3").arg(database, importPath, reportFile))
                  << "\n";
        // Status 3 still means that the register was made and kept; only the refused rows are
        // absent from it.
        return plan->refusedCount() == 0 ? 0 : 3;
    }
    // Turned into text so that all three values fit into one arg() call. That call replaces the
    // markers in a single pass, so a folder named "a%2b" shows up as it is; with chained calls its
    // "%2" would be taken for the marker of the count.
    const QString count = QString::number(applicants);
    std::cerr << say(QStringLiteral("Создана база %1 (абитуриентов: %2) и файл рабочей группы %3")
                         .arg(database, count, workgroup),
                     QStringLiteral("Created %1 with %2 applicants, and %3").arg(database, count, workgroup))
              << "\n";
    return 0;
}
