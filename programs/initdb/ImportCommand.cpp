/*
 * Makes a new register out of an old register's file. The old file is read and turned into a plan
 * first; a dry run prints the report on that plan and stops. Otherwise makeInstallation creates
 * the files and calls back to write the plan and the report file, so a failure in either undoes
 * the installation. ProgressLine shows the row counts while reading and again while writing.
 */
#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"
#include "legacy/JetFile.h"
#include "legacy/LegacyImport.h"
#include "store/Error.h"

#include <QFile>

#include <functional>
#include <iostream>

namespace Tools {

namespace {

// One line on the terminal per table, rewritten as its rows go by.
class ProgressLine {
public:
    explicit ProgressLine(std::string what)
        : m_what(std::move(what)), m_rows(say(QStringLiteral(" строк"), QStringLiteral(" rows")))
    {
    }
    // Ends an open line when an exception unwinds past the object, so the error message starts on
    // a line of its own.
    ~ProgressLine() { finish(); }
    void operator()(const std::string &table, std::size_t rows)
    {
        // A new table closes the previous one's line. On the first call m_table is empty and
        // finish prints nothing.
        if (table != m_table)
            finish();
        m_table = table;
        std::cerr << "\r" << m_what << " " << table << ": " << rows << m_rows << std::flush;
    }
    // An empty m_table means no line is open, so calling this again, as the destructor does after
    // an explicit call, adds no second line break.
    void finish()
    {
        if (!m_table.empty())
            std::cerr << "\n";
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
    // Passed by reference so that the calls update this object; a copy would keep its own m_table
    // and print its own line break when destroyed.
    const auto tables = Legacy::readLegacyTables(file, std::ref(progress));
    progress.finish();
    // Only errors from planning get the file's path put in front; number and source are kept.
    // Errors from opening or reading the file pass through as they are.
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
    // Written bytes may still sit in QFile's buffer, so the flush is needed to notice a disk that
    // cannot take them. A short write counts as a failure too.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(bytes) != bytes.size() || !out.flush())
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           say(QStringLiteral("не удалось записать отчёт %1").arg(path),
                               QStringLiteral("cannot write the report %1").arg(path)),
                           "kerlan-initdb");
}

} // namespace

int importCommand(const App::CommandLine &line)
{
    const QString folder = folderArgument(line);
    const QString importPath = textOption(line, QStringLiteral("import"),
                                          {QStringLiteral("после --import нужен файл прежнего реестра"),
                                           QStringLiteral("--import takes the old register's file")});
    if (line.isSet(QStringLiteral("applicants")) || line.isSet(QStringLiteral("seed")))
        throw UsageError{{QStringLiteral("--import заполняет реестр из старого файла; --applicants и --seed с ним не "
                                         "сочетаются"),
                          QStringLiteral("--import fills the register from the old file; --applicants and --seed do "
                                         "not go with it")}};
    const long long codePage =
        numberOption(line, QStringLiteral("code-page"), 1, 65535, 1251,
                     {QStringLiteral("после --code-page нужен номер кодовой страницы Windows, например 1251"),
                      QStringLiteral("--code-page takes a Windows code page number, such as 1251")});
    const QString user = userOption(line);
    const InstallationFiles files(folder);
    // The report is checked along with the other two because it is opened as a new file, and
    // because makeInstallation deletes it when it undoes its work. A dry run stops here as well if
    // one of them exists.
    if (anyExists({files.database, files.workgroup, files.importReport}))
        return 1;

    // The old register is read and checked before anything is made or asked, so a file that cannot
    // become a register costs nothing.
    std::optional<Legacy::ImportPlan> plan;
    try {
        plan = readOldRegister(importPath, static_cast<int>(codePage));
    } catch (const std::exception &e) {
        complain(e.what());
        complain(nothingChanged().text().toStdString());
        return 1;
    }
    if (line.isSet(QStringLiteral("dry-run"))) {
        std::cout << Legacy::importReport(*plan, importPath.toStdString(), files.database.toStdString(), true);
        // Status 3 means the plan was made but refused something; 0 means nothing was refused. A
        // real import ends with the same two values.
        return plan->refusedCount() == 0 ? 0 : 3;
    }

    std::string password;
    if (!readPassword(user, nothingChanged(), password))
        return 1;
    // Filled inside the callback but printed after makeInstallation succeeds, so standard output
    // gets no report of an import that was undone.
    std::string report;
    const int status = makeInstallation(
        files, user, password, line.isSet(QStringLiteral("save-settings")),
        [&](Store::Connection &connection) {
            ProgressLine progress(say(QStringLiteral("Запись"), QStringLiteral("Writing")));
            Legacy::writeImport(connection, *plan, std::ref(progress));
            progress.finish();
            report = Legacy::importReport(*plan, importPath.toStdString(), files.database.toStdString(), false);
            writeReportFile(files.importReport, report);
        },
        {files.importReport});
    if (status != 0)
        return status;
    std::cout << report;
    std::cerr
        << say(QStringLiteral("Создан реестр %1 из %2; отчёт: %3").arg(files.database, importPath, files.importReport),
               QStringLiteral("Created the register %1 from %2; report: %3")
                   .arg(files.database, importPath, files.importReport))
        << "\n";
    return plan->refusedCount() == 0 ? 0 : 3;
}

} // namespace Tools
