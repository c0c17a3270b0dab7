/*
 * Creates a register on a database server and prints a register's change history, turning
 * exceptions into a message on standard error and exit status 1. For set-up, the password is read
 * first, then Store::createServerDatabase gets a callback that fills the tables, either from a
 * folder's register or with demo data. For the history, a connection is opened to a server or to a
 * folder's file, and the records read through it go by way of formatHistory to the caller's
 * stream.
 */
#include "ServerSetUp.h"

#include "DemoData.h"
#include "Messages.h"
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

// Maps a stored action code to the Russian word shown in the history. Any other code gives "?", so
// a record with an unknown action is still printed.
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
    if (!readPassword(user, QStringLiteral("на сервере ничего не изменено."),
                      QStringLiteral("nothing was changed on the server."), password))
        return 1;
    try {
        Store::ServerLogin admin;
        admin.connectionString = connection;
        const std::string group =
            Store::createServerDatabase(admin, {{}, user.toStdString(), password}, [&](Store::Connection &c) {
                // With a source folder its register is copied, and applicants and seed go unused;
                // without one, the reference tables are filled before the applicants are added.
                if (!fromFolder.isEmpty()) {
                    Store::copyRegister(registerFileOf(fromFolder), c);
                } else {
                    fillReference(c);
                    addApplicants(c, applicants, seed);
                }
            });
        const QString roles = QString::fromStdString(group);
        // arg(applicants) fills %1, the lowest marker, then arg(roles, user) fills %2 and %3 in
        // one pass, so a "%3" inside the role name is not taken for a marker.
        std::cerr << (fromFolder.isEmpty()
                          ? say(QStringLiteral("Таблицы Kerlan созданы на сервере, абитуриентов: %1; групповая роль "
                                               "рабочих мест %2, в ней учётная роль %3.")
                                    .arg(applicants)
                                    .arg(roles, user),
                                QStringLiteral("Created Kerlan's tables on the server with %1 applicants; desks' group "
                                               "role %2, login role %3 in it.")
                                    .arg(applicants)
                                    .arg(roles, user))
                          : say(QStringLiteral("Таблицы Kerlan созданы на сервере с реестром папки %1; групповая роль "
                                               "рабочих мест %2, в ней учётная роль %3.")
                                    .arg(fromFolder, roles, user),
                                QStringLiteral("Created Kerlan's tables on the server with the register of %1; desks' "
                                               "group role %2, login role %3 in it.")
                                    .arg(fromFolder, roles, user)))
                  << "\n";
    } catch (const std::exception &e) {
        std::cerr << "kerlan-initdb: " << e.what() << "\nkerlan-initdb: "
                  << say(QStringLiteral("на сервере ничего не изменено."),
                         QStringLiteral("nothing was changed on the server."))
                  << "\n";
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
        // Splits the change text at its line breaks: "a\nb\n" gives two indented lines, and an
        // empty text gives none.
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
        // A server text takes precedence; the folder is looked at only when that text is empty.
        if (!server.empty()) {
            Store::ServerLogin admin;
            admin.connectionString = server;
            connection.openServer(admin);
        } else {
            connection.openFileForTools(registerFileOf(folder));
        }
        // The log is read and formatted in full before the insertion, so a failed read prints
        // nothing to out.
        out << formatHistory(Store::readChangeLog(connection, key));
    } catch (const std::exception &e) {
        std::cerr << "kerlan-initdb: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace Tools
