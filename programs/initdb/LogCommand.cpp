/*
 * Prints the recorded changes to applicants, from a register in a program folder or on a server.
 * logCommand settles the source and the optional applicant key, opens the connection and hands the
 * records to formatHistory, which builds the whole text before it is printed.
 */
#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"

#include <iostream>
#include <sstream>

namespace Tools {

namespace {

std::string actionWords(const std::string &action)
{
    if (action == "add")
        return say(QStringLiteral("добавлен"), QStringLiteral("added"));
    if (action == "change")
        return say(QStringLiteral("изменён"), QStringLiteral("changed"));
    if (action == "delete")
        return say(QStringLiteral("удалён"), QStringLiteral("deleted"));
    // An action outside the three known words still gets its heading line, marked with a question
    // mark.
    return "?";
}

// The history as --log prints it: one block per write, its lines indented. The lines of a write
// are the log's own, as stored.
std::string formatHistory(const std::vector<Store::ChangeRecord> &records)
{
    std::ostringstream out;
    if (records.empty())
        out << say(QStringLiteral("Изменений не записано."), QStringLiteral("No changes are recorded.")) << "\n";
    for (const auto &r : records) {
        out << r.time << " UTC  " << r.login << "  " << say(QStringLiteral("абитуриент"), QStringLiteral("applicant"))
            << " " << (r.key.isNull() ? say(QStringLiteral("(без ключа)"), QStringLiteral("(no key)")) : r.key.toText())
            << " " << actionWords(r.action) << "\n";
        // Stored text is split at line breaks so that each line gets the indent: two lines give
        // two indented lines, a final line break adds no blank one, and empty text leaves the
        // heading alone.
        std::istringstream lines(r.changes);
        for (std::string text; std::getline(lines, text);)
            out << "    " << text << "\n";
    }
    return out.str();
}

} // namespace

int logCommand(const App::CommandLine &line)
{
    const bool onServer = line.isSet(QStringLiteral("server"));
    if (!onServer)
        expectArguments(line, 1,
                        {QStringLiteral("--log: укажите папку программы или --server"),
                         QStringLiteral("--log takes the program folder or --server")});
    // Options are read outside the try block, so their errors go on to the caller instead of
    // ending here with status 1.
    const std::string server = onServer ? serverOption(line) : std::string();
    // Stays empty without --applicant, which keeps "no key given" apart from any number. The upper
    // bound 2147483647 is the largest 32-bit signed value, so the cast loses nothing.
    std::optional<std::int32_t> key;
    if (line.isSet(QStringLiteral("applicant")))
        key = static_cast<std::int32_t>(
            numberOption(line, QStringLiteral("applicant"), 1, 2147483647LL, 0,
                         {QStringLiteral("после --applicant нужен ключ абитуриента (целое число)"),
                          QStringLiteral("--applicant takes an applicant's key (a whole number)")}));
    try {
        Store::Connection connection;
        if (onServer) {
            Store::ServerLogin admin;
            admin.connectionString = server;
            connection.openServer(admin);
        } else {
            connection.openFileForTools(InstallationFiles(line.positional().first()).database.toStdString());
        }
        std::cout << formatHistory(Store::readChangeLog(connection, key));
    } catch (const std::exception &e) {
        complain(e.what());
        return 1;
    }
    return 0;
}

} // namespace Tools
