#include "ServerSetUp.h"

#include "DemoData.h"

#include "platform/Terminal.h"
#include "store/Error.h"

#include <QDir>

#include <iostream>
#include <sstream>

namespace Tools {

namespace {
std::string registerFileOf(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("data/pk_base.mdb")).toStdString();
}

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
} // namespace

int setUpServer(const std::string &connection, const QString &user, int applicants, std::uint32_t seed,
                const QString &fromFolder)
{
    std::string password;
    const bool gotLine = Platform::readLineWithoutEcho("Password for " + user.toStdString() + ": ", password);
    if (!gotLine || password.empty()) {
        std::cerr << "\nkerlan-initdb: no password on standard input; nothing was changed.\n";
        return 1;
    }
    try {
        Store::ServerLogin admin;
        admin.connectionString = connection;
        const std::string group =
            Store::createServerDatabase(admin, {{}, user.toStdString(), password}, [&](Store::Connection &c) {
                if (!fromFolder.isEmpty()) {
                    Store::copyRegister(registerFileOf(fromFolder), c);
                } else {
                    fillReference(c);
                    addApplicants(c, applicants, seed);
                }
            });
        std::cerr << "Created Kerlan's tables on the server"
                  << (fromFolder.isEmpty() ? " with " + std::to_string(applicants) + " applicants"
                                           : " with the register of " + fromFolder.toStdString())
                  << "; desks' group role " << group << ", login role " << user.toStdString() << " in it.\n";
    } catch (const std::exception &e) {
        std::cerr << "kerlan-initdb: " << e.what() << "\nkerlan-initdb: nothing was changed on the server.\n";
        return 1;
    }
    return 0;
}

std::string formatHistory(const std::vector<Store::ChangeRecord> &records)
{
    std::ostringstream out;
    if (records.empty())
        out << "Изменений не записано.\n";
    for (const auto &r : records) {
        out << r.time << " UTC  " << r.login << "  абитуриент "
            << (r.key.isNull() ? std::string("(без ключа)") : r.key.toText()) << " " << actionWords(r.action) << "\n";
        std::istringstream lines(r.changes);
        for (std::string line; std::getline(lines, line);)
            out << "    " << line << "\n";
    }
    return out.str();
}

int printHistory(const QString &folder, const std::string &server, std::optional<std::int32_t> key, std::ostream &out)
{
    try {
        Store::Connection connection;
        if (!server.empty()) {
            Store::ServerLogin admin;
            admin.connectionString = server;
            connection.openServer(admin);
        } else {
            connection.openFileForTools(registerFileOf(folder));
        }
        out << formatHistory(Store::readChangeLog(connection, key));
    } catch (const std::exception &e) {
        std::cerr << "kerlan-initdb: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace Tools
