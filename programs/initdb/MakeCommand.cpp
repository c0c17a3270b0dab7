/*
 * Makes a new installation filled with demo data. Options are checked first, then existing files,
 * then the password is asked for, and only then does makeInstallation create the files and call
 * back to fill them.
 */
#include "Commands.h"
#include "DemoData.h"
#include "NewInstallation.h"
#include "Shared.h"

#include <iostream>

namespace Tools {

int makeCommand(const App::CommandLine &line)
{
    const QString folder = folderArgument(line);
    const DemoApplicants demo = demoApplicants(line);
    if (line.isSet(QStringLiteral("dry-run")) || line.isSet(QStringLiteral("code-page")))
        throw UsageError{{QStringLiteral("--dry-run и --code-page используются только с --import"),
                          QStringLiteral("--dry-run and --code-page go with --import")}};
    const QString user = userOption(line);
    const InstallationFiles files(folder);
    // The import report is not in this list, as this command writes none.
    if (anyExists({files.database, files.workgroup}))
        return 1;
    std::string password;
    if (!readPassword(user, nothingChanged(), password))
        return 1;
    const int status = makeInstallation(files, user, password, line.isSet(QStringLiteral("save-settings")),
                                        [&](Store::Connection &connection) {
                                            fillReference(connection);
                                            addApplicants(connection, demo.count, demo.seed);
                                        });
    if (status != 0)
        return status;
    const QString count = QString::number(demo.count);
    // All values go into one arg call, so a percent sign in a path is not taken for a place
    // marker.
    std::cerr
        << say(QStringLiteral("Создана база %1 (абитуриентов: %2) и файл рабочей группы %3")
                   .arg(files.database, count, files.workgroup),
               QStringLiteral("Created %1 with %2 applicants, and %3").arg(files.database, count, files.workgroup))
        << "\n";
    return 0;
}

} // namespace Tools
