// kerlan-initdb FOLDER [--applicants N] [--seed S] [--user NAME] [--save-settings]
// kerlan-initdb FOLDER --import OLD.mdb [--code-page N] [--dry-run] [--user NAME] [--save-settings]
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
#include "DemoData.h"

#include "app/Account.h"
#include "app/InstallationSettings.h"
#include "app/ProgramPaths.h"
#include "legacy/JetFile.h"
#include "legacy/LegacyImport.h"
#include "store/Error.h"
#include "store/Workgroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

namespace {

int usage(const char *why)
{
    std::cerr << "kerlan-initdb: " << why << "\n"
              << "usage: kerlan-initdb FOLDER [--applicants N] [--seed S] [--user NAME] [--save-settings]\n"
              << "       kerlan-initdb FOLDER --import OLD.mdb [--code-page N] [--dry-run] [--user NAME] [--save-settings]\n"
              << "The password of the account is read from standard input.\n";
    return 2;
}

bool toInt(const QString &text, long long lo, long long hi, long long &out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok && out >= lo && out <= hi;
}

// One line on the terminal per table, rewritten as its rows go by.
class ProgressLine {
public:
    explicit ProgressLine(const char *what) : m_what(what) {}
    ~ProgressLine() { finish(); }
    void operator()(const std::string &table, std::size_t rows)
    {
        if (table != m_table)
            finish();
        m_table = table;
        std::cerr << "\r" << m_what << " " << table << ": " << rows << " строк" << std::flush;
    }
    void finish()
    {
        if (!m_table.empty())
            std::cerr << "\n";
        m_table.clear();
    }

private:
    const char *m_what;
    std::string m_table;
};

// Reads and checks the old register; raises Store::Error when it cannot become a register.
Legacy::ImportPlan readOldRegister(const QString &path, int codePage)
{
    const Legacy::JetFile file(path.toStdString(), codePage);
    ProgressLine progress("Чтение");
    const auto tables = Legacy::readLegacyTables(file, std::ref(progress));
    progress.finish();
    try {
        return Legacy::planImport(tables);
    } catch (const Store::Error &e) {
        throw Store::Error(e.number(), path.toStdString() + ": " + e.description(), e.source());
    }
}

void writeReportFile(const QString &path, const std::string &report)
{
    QFile out(path);
    const QByteArray bytes = QByteArray::fromStdString(report);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw Store::Error(Store::ErrorNumber::ProviderError, "не удалось записать отчёт " + path.toStdString(),
                           "kerlan-initdb");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    const QStringList args = app.arguments().mid(1);

    QString folder, user = QStringLiteral("Admin");
    QString importPath;
    long long applicants = 0, seed = 0, codePage = 1251;
    bool saveSettings = false, dryRun = false, demoOptions = false, codePageGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto next = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--applicants")) {
            if (!toInt(next(), 0, 32767, applicants))
                return usage("--applicants takes a number from 0 to 32767");
            demoOptions = true;
        } else if (a == QLatin1String("--seed")) {
            if (!toInt(next(), 0, 4294967295LL, seed))
                return usage("--seed takes a number from 0 to 4294967295");
            demoOptions = true;
        } else if (a == QLatin1String("--import")) {
            importPath = next();
            if (importPath.isEmpty())
                return usage("--import takes the old register's file");
        } else if (a == QLatin1String("--code-page")) {
            if (!toInt(next(), 1, 65535, codePage))
                return usage("--code-page takes a Windows code page number, such as 1251");
            codePageGiven = true;
        } else if (a == QLatin1String("--dry-run")) {
            dryRun = true;
        } else if (a == QLatin1String("--user")) {
            user = next();
            if (user.isEmpty())
                return usage("--user takes a name");
        } else if (a == QLatin1String("--save-settings")) {
            saveSettings = true;
        } else if (a.startsWith(QLatin1String("--")) || !folder.isEmpty()) {
            return usage("unknown argument");
        } else {
            folder = a;
        }
    }
    if (folder.isEmpty())
        return usage("no program folder given");
    if (!importPath.isEmpty() && demoOptions)
        return usage("--import fills the register from the old file; --applicants and --seed do not go with it");
    if (importPath.isEmpty() && (dryRun || codePageGiven))
        return usage("--dry-run and --code-page go with --import");

    const QString dataDir = QDir(folder).filePath(QStringLiteral("data"));
    const QString database = QDir(dataDir).filePath(QStringLiteral("pk_base.mdb"));
    const QString workgroup = QDir(folder).filePath(QStringLiteral("system.mdw"));
    const QString reportFile = QDir(dataDir).filePath(QStringLiteral("import-report.txt"));
    for (const QString &made : {database, workgroup, reportFile}) {
        if (QFileInfo::exists(made) && (made != reportFile || !importPath.isEmpty())) {
            std::cerr << "kerlan-initdb: " << made.toStdString() << " already exists; nothing was changed.\n";
            return 1;
        }
    }

    // The old register is read and checked before anything is made, so a file that cannot become a
    // register costs nothing.
    std::optional<Legacy::ImportPlan> plan;
    if (!importPath.isEmpty()) {
        try {
            plan = readOldRegister(importPath, static_cast<int>(codePage));
        } catch (const std::exception &e) {
            std::cerr << "kerlan-initdb: " << e.what() << "\nkerlan-initdb: ничего не изменено.\n";
            return 1;
        }
        if (dryRun) {
            std::cout << Legacy::importReport(*plan, importPath.toStdString(), database.toStdString(), true);
            return plan->refusedCount() == 0 ? 0 : 3;
        }
    }

    std::string password;
    std::cerr << "Password for " << user.toStdString() << ": " << std::flush;
    const bool gotLine = static_cast<bool>(std::getline(std::cin, password));
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (!gotLine || password.empty()) {
        std::cerr << "\nkerlan-initdb: no password on standard input; nothing was changed.\n";
        return 1;
    }

    // A run that fails part-way removes what it made, so that it can simply be run again.
    const bool folderExisted = QFileInfo::exists(folder);
    const bool dataDirExisted = QFileInfo::exists(dataDir);
    bool madeDatabase = false, madeWorkgroup = false, madeReport = false;
    std::string report;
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
        madeDatabase = true;
        Store::Workgroup::create(workgroup.toStdString(), user.toStdString(), password);
        madeWorkgroup = true;
        Store::Connection connection;
        connection.open(App::connectionText(database, workgroup).toStdString(), user.toStdString(), password);
        if (plan) {
            ProgressLine progress("Запись");
            Legacy::writeImport(connection, *plan, std::ref(progress));
            progress.finish();
            report = Legacy::importReport(*plan, importPath.toStdString(), database.toStdString(), false);
            madeReport = true;
            writeReportFile(reportFile, report);
        } else {
            Tools::fillReference(connection);
            Tools::addApplicants(connection, static_cast<int>(applicants), static_cast<std::uint32_t>(seed));
        }
        if (saveSettings) {
            App::InstallationSettings settings(folder);
            App::writeAccount(settings, user, QString::fromStdString(password));
            if (settings.sync() != QSettings::NoError)
                throw Store::Error(Store::ErrorNumber::ProviderError,
                                   "не удалось записать настройки " + settings.fileName().toStdString(),
                                   "kerlan-initdb");
            std::cerr << "Account stored in " << settings.fileName().toStdString() << " (group "
                      << settings.group().toStdString() << ")\n";
        }
    } catch (const Store::Error &e) {
        undo();
        std::cerr << "kerlan-initdb: " << e.description() << "\nkerlan-initdb: nothing was changed.\n";
        return 1;
    } catch (const std::exception &e) {
        undo();
        std::cerr << "kerlan-initdb: " << e.what() << "\nkerlan-initdb: nothing was changed.\n";
        return 1;
    }
    if (plan) {
        std::cout << report;
        std::cerr << "Создан реестр " << database.toStdString() << " из " << importPath.toStdString()
                  << "; отчёт: " << reportFile.toStdString() << "\n";
        return plan->refusedCount() == 0 ? 0 : 3;
    }
    std::cerr << "Created " << database.toStdString() << " with " << applicants << " applicants, and "
              << workgroup.toStdString() << "\n";
    return 0;
}
