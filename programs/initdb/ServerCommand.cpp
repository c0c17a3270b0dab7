/*
 * Sets up a register in a server's empty database, either with demo applicants or with the
 * contents of a program folder's database. Both commands check their options, then hand
 * setUpOnServer two functions: one fills the new tables, the other words the success message once
 * the group role's name is known. setUpOnServer reads the password, has
 * Store::createServerDatabase do the work and turns a failure into status 1. Moving a folder's
 * register also marks its file beforehand and takes the mark off when the set-up fails.
 */
#include "Commands.h"
#include "DemoData.h"
#include "Shared.h"
#include "store/Error.h"
#include "store/MovedRegister.h"

#include <QDir>

#include <iostream>

namespace Tools {

namespace {

// Unlike userOption this has no fallback to Admin, so a missing and an empty --user are refused
// alike.
QString desksLogin(const App::CommandLine &line)
{
    const QString user = line.value(QStringLiteral("user"));
    if (user.isEmpty())
        throw UsageError{{QStringLiteral("--server: укажите --user ИМЯ — пользователя рабочих мест"),
                          QStringLiteral("--server needs --user NAME, the desks' login")}};
    return user;
}

// Makes the register on the server with the desks' roles, fills it, and says what was made
// (outcome: the group role's name, then the login's). Returns the exit status.
int setUpOnServer(const std::string &connection, const QString &user,
                  const std::function<void(Store::Connection &)> &fill,
                  const std::function<std::string(const QString &group)> &outcome)
{
    // Asked for before the server is contacted, so an empty password ends the command with the
    // server untouched.
    std::string password;
    if (!readPassword(user, nothingChangedOnTheServer(), password))
        return 1;
    return runReporting(
        [&] {
            Store::ServerLogin admin;
            admin.connectionString = connection;
            const Store::ServerRolesMade made =
                Store::createServerDatabase(admin, {{}, user.toStdString(), password}, fill);
            std::cerr << outcome(QString::fromStdString(made.group)) << "\n";
            // For a login that existed before, the password just typed has not taken effect, so
            // the user has to be told.
            if (made.loginExisted)
                std::cerr << say(QStringLiteral("Учётная роль %1 уже была на сервере; её пароль не изменён (его меняет "
                                                "--desk-password).")
                                     .arg(user),
                                 QStringLiteral(
                                     "The login role %1 was on the server already; its password was not changed "
                                     "(--desk-password changes it).")
                                     .arg(user))
                          << "\n";
        },
        nothingChangedOnTheServer());
}

} // namespace

int serverCommand(const App::CommandLine &line)
{
    const std::string server = serverOption(line);
    // Numbers and login are checked before setUpOnServer asks for a password, so a usage mistake
    // shows first. Without --applicants the count is 0 and addApplicants is asked for none.
    const DemoApplicants demo = demoApplicants(line);
    const QString user = desksLogin(line);
    return setUpOnServer(
        server, user,
        [&](Store::Connection &c) {
            fillReference(c);
            addApplicants(c, demo.count, demo.seed);
        },
        [&](const QString &group) {
            // The count fills %1 first; arg(group, user) then fills %2 and %3 in one pass, so a
            // percent sign with a digit inside the group's name is not taken for a placeholder.
            return say(QStringLiteral("Таблицы Kerlan созданы на сервере, абитуриентов: %1; групповая роль "
                                      "рабочих мест %2, в ней учётная роль %3.")
                           .arg(demo.count)
                           .arg(group, user),
                       QStringLiteral("Created Kerlan's tables on the server with %1 applicants; desks' group "
                                      "role %2, login role %3 in it.")
                           .arg(demo.count)
                           .arg(group, user));
        });
}

int fromCommand(const App::CommandLine &line)
{
    const std::string server = serverOption(line);
    const QString from = line.value(QStringLiteral("from"));
    if (line.isSet(QStringLiteral("applicants")))
        throw UsageError{{QStringLiteral("--from переносит готовый реестр; --applicants с ним не сочетается"),
                          QStringLiteral("--from moves an existing register; --applicants does not go with it")}};
    const QString user = desksLogin(line);
    const std::string file = QDir(from).filePath(QStringLiteral("data/pk_base.mdb")).toStdString();
    // The file is marked first, while no program has it open: from then on every program that opens
    // it only reads it, so nothing is added to it that the server would not have. A move that fails
    // takes the mark away again.
    if (runReporting([&] { Store::markMovedToServer(file, server); }, nothingChanged()) != 0)
        return 1;
    // Status 1 comes back both when the set-up fails and when no password was read; the file is
    // marked by then, so either way the mark has to go.
    const int status = setUpOnServer(
        server, user, [&](Store::Connection &c) { Store::copyRegister(file, c); },
        [&](const QString &group) {
            return say(QStringLiteral("Таблицы Kerlan созданы на сервере с реестром папки %1; групповая роль "
                                      "рабочих мест %2, в ней учётная роль %3.")
                           .arg(from, group, user),
                       QStringLiteral("Created Kerlan's tables on the server with the register of %1; desks' "
                                      "group role %2, login role %3 in it.")
                           .arg(from, group, user));
        });
    if (status != 0)
        Store::unmarkMovedToServer(file);
    else
        std::cerr << say(QStringLiteral("Файл %1 отмечен как перенесённый: программа откроет его только для чтения.")
                             .arg(QString::fromStdString(file)),
                         QStringLiteral("The file %1 is marked as moved: the program opens it for reading only.")
                             .arg(QString::fromStdString(file)))
                  << "\n";
    return status;
}

} // namespace Tools
