#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"

#include <iostream>
#include <sstream>

namespace Tools {

namespace {

const char *actionWords(const std::string &action)
{
    if (action == "add")
        return "добавлен";
    if (action == "change")
        return "изменён";
    if (action == "delete")
        return "удалён";
    return "?";
}

// The history as --log prints it: one block per write, its lines indented.
std::string formatHistory(const std::vector<Store::ChangeRecord> &records)
{
    std::ostringstream out;
    if (records.empty())
        out << "Изменений не записано.\n";
    for (const auto &r : records) {
        out << r.time << " UTC  " << r.login << "  абитуриент "
            << (r.key.isNull() ? std::string("(без ключа)") : r.key.toText()) << " " << actionWords(r.action) << "\n";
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
    const std::string server = onServer ? serverOption(line) : std::string();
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
