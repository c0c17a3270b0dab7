/*
 * Publishes the ranked lists of one register, from a program folder or from a server, into a new
 * folder for the website. The options are checked first and raise UsageError for main to report;
 * then the register is opened, Publish::publish writes the pages, and the folder and the number of
 * lists go to standard output. An exception raised while opening or publishing is named on
 * standard error and gives exit status 1.
 */
#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"
#include "publish/Publication.h"
#include "settings/InstallationSettings.h"
#include "store/Connection.h"

#include <QDateTime>
#include <QDir>

#include <iostream>

namespace Tools {

int publishCommand(const App::CommandLine &line)
{
    const bool onServer = line.isSet(QStringLiteral("server"));
    expectArguments(line, onServer ? 0 : 1,
                    {QStringLiteral("--publish: укажите папку программы или --server"),
                     QStringLiteral("--publish takes the program folder or --server")});
    const QString destination = line.value(QStringLiteral("publish"));
    // The trim serves only this test, so a value of blanks is refused too; destination itself is
    // passed on as typed.
    if (destination.trimmed().isEmpty())
        throw UsageError{{QStringLiteral("после --publish нужна папка для сайта"),
                          QStringLiteral("--publish takes the website's folder")}};
    // Stays empty for a server without --names, and when neither the option nor the folder's
    // settings name a style; nameStyleOf then gets the empty text.
    QString names = line.value(QStringLiteral("names"));
    if (!names.isEmpty() && names != QLatin1String("initials") && names != QLatin1String("full") &&
        names != QLatin1String("number"))
        throw UsageError{{QStringLiteral("--names: initials, full или number"),
                          QStringLiteral("--names takes initials, full or number")}};
    // A folder's installation says what its pages show unless the command line does.
    if (names.isEmpty() && !onServer)
        names = Settings::InstallationSettings(line.positional().first()).value(Publish::kNamesKey).toString();
    try {
        Store::Connection connection;
        if (onServer) {
            Store::ServerLogin admin;
            admin.connectionString = serverOption(line);
            connection.openServer(admin);
        } else {
            connection.openFileForTools(InstallationFiles(line.positional().first()).database.toStdString());
        }
        const Publish::Published published =
            Publish::publish(connection, destination, Publish::nameStyleOf(names), QDateTime::currentDateTime());
        // The folder stands alone on the first line of standard output, so a script can take it
        // from there.
        std::cout << QDir::toNativeSeparators(published.folder).toStdString() << "\n";
        std::cout << App::Words{QStringLiteral("Опубликовано списков: %1"), QStringLiteral("Lists published: %1")}
                         .text()
                         .arg(published.lists)
                         .toStdString()
                  << "\n";
    } catch (const std::exception &e) {
        complain(e.what());
        return 1;
    }
    return 0;
}

} // namespace Tools
