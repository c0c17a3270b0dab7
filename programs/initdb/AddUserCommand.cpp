/*
 * Adds one account to an installation's workgroup file. The folder and the name come from the
 * command line and the password from readPassword, before the file is written inside runReporting.
 */
#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"
#include "store/Workgroup.h"

#include <iostream>

namespace Tools {

int addUserCommand(const App::CommandLine &line)
{
    const QString folder = folderArgument(line);
    const QString user = textOption(line, QStringLiteral("add-user"),
                                    {QStringLiteral("после --add-user нужно имя учётной записи"),
                                     QStringLiteral("--add-user takes an account's name")});
    const InstallationFiles files(folder);
    std::string password;
    // Without a password the command ends with 1 before the workgroup file is touched.
    if (!readPassword(user, nothingChanged(), password))
        return 1;
    return runReporting(
        [&] {
            Store::Workgroup::addAccount(files.workgroup.toStdString(), user.toStdString(), password);
            // The three values go into one arg() call, which replaces all places in a single pass,
            // so a path or name that itself contains %2 is left as it is.
            std::cerr << say(QStringLiteral("Учётная запись %1 добавлена в файл рабочей группы %2; сотрудник "
                                            "записывает её в свои настройки командой kerlan-initdb %3 --user %1 "
                                            "--save-settings.")
                                 .arg(user, files.workgroup, folder),
                             QStringLiteral("Added the account %1 to the workgroup file %2; the clerk stores it in "
                                            "his settings with kerlan-initdb %3 --user %1 --save-settings.")
                                 .arg(user, files.workgroup, folder))
                      << "\n";
        },
        nothingChanged());
}

} // namespace Tools
