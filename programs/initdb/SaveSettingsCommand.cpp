/*
 * Stores a workgroup account in the settings of an installation that already exists, after opening
 * its database with that account to prove the password; a refused account leaves the settings as
 * they were.
 */
#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"
#include "settings/ProgramPaths.h"
#include "store/Error.h"

#include <iostream>

namespace Tools {

int saveSettingsCommand(const App::CommandLine &line)
{
    const QString folder = folderArgument(line);
    // dispatch can arrive here with these set but without --import, which it tests earlier.
    if (line.isSet(QStringLiteral("dry-run")) || line.isSet(QStringLiteral("code-page")))
        throw UsageError{{QStringLiteral("--dry-run и --code-page используются только с --import"),
                          QStringLiteral("--dry-run and --code-page go with --import")}};
    const QString user = userOption(line);
    const InstallationFiles files(folder);
    std::string password;
    if (!readPassword(user, nothingChanged(), password))
        return 1;
    try {
        // The workgroup file must accept the account before it is stored.
        Store::Connection connection;
        // A wrong name or password raises Store::Error here, before storeAccount has run, so
        // nothing has been written by then.
        connection.open(Settings::connectionText(files.database, files.workgroup).toStdString(), user.toStdString(),
                        password);
        storeAccount(folder, user, password);
    } catch (const Store::Error &e) {
        complain(e.description());
        complain(nothingChanged().text().toStdString());
        return 1;
    }
    std::cerr << say(QStringLiteral("База данных не изменена."), QStringLiteral("The database was not changed."))
              << "\n";
    return 0;
}

} // namespace Tools
