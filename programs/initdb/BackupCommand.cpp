/*
 * Writes a safety copy of a register or puts one back. Both commands check their arguments with
 * copyArguments, derive the database path from the program folder, and do the work inside
 * runReporting, where an earlier restore is finished before anything else. Paths and times go to
 * the Store functions; the commands themselves only choose the destination and tell the result.
 */
#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"
#include "store/SafetyCopies.h"

#include <ctime>
#include <iostream>

namespace Tools {

namespace {

// The program folder, and for --restore the copy after it.
QStringList copyArguments(const App::CommandLine &line, bool restore)
{
    // The arguments are checked before runReporting is entered, so a UsageError raised here goes
    // to the caller of the command. The result holds at least one entry, and exactly two for a
    // restore, which is why the callers use first() and at(1) without a check.
    const QStringList given = line.positional();
    if (given.isEmpty())
        throw UsageError{{QStringLiteral("укажите папку программы"), QStringLiteral("give the program folder")}};
    if (line.isSet(QStringLiteral("backup")) && line.isSet(QStringLiteral("restore")))
        throw UsageError{{QStringLiteral("--backup и --restore не сочетаются"),
                          QStringLiteral("--backup and --restore do not go together")}};
    if (restore && given.size() != 2)
        throw UsageError{{QStringLiteral("--restore: укажите папку программы и файл копии"),
                          QStringLiteral("--restore takes the program folder and the copy's file")}};
    return given;
}

// A restore cut short earlier is completed (or undone) first, and said so, before this command
// speaks of the register.
void finishEarlierRestore(const std::string &database)
{
    // An empty text means there is nothing to tell.
    const std::string told = Store::finishInterruptedRestore(database);
    if (!told.empty())
        std::cerr << told << "\n";
}

} // namespace

int backupCommand(const App::CommandLine &line)
{
    const QStringList given = copyArguments(line, false);
    const std::string database = InstallationFiles(given.first()).database.toStdString();
    return runReporting(
        [&] {
            finishEarlierRestore(database);
            // Without a second argument the copy goes to the folder that safetyCopiesFolder names
            // for this database.
            const std::string dest = given.size() > 1 ? given.at(1).toStdString() : Store::safetyCopiesFolder(database);
            const std::string copy = Store::writeSafetyCopy(database, dest, std::time(nullptr));
            // Standard output carries the bare path alone, so a script can capture it; the
            // sentence for people goes to standard error.
            std::cout << copy << "\n";
            std::cerr << say(QStringLiteral("Страховая копия записана: "), QStringLiteral("Safety copy written: "))
                      << copy << "\n";
        },
        nothingChanged());
}

int restoreCommand(const App::CommandLine &line)
{
    const QStringList given = copyArguments(line, true);
    const QString database = InstallationFiles(given.first()).database, copy = given.at(1);
    return runReporting(
        [&] {
            finishEarlierRestore(database.toStdString());
            const std::string kept =
                Store::restoreSafetyCopy(copy.toStdString(), database.toStdString(), std::time(nullptr));
            std::cerr << say(QStringLiteral("Реестр %1 восстановлен из копии %2.").arg(database, copy),
                             QStringLiteral("Restored %1 from %2.").arg(database, copy))
                      << "\n";
            if (!kept.empty())
                std::cerr << say(QStringLiteral("Прежний файл сохранён как "),
                                 QStringLiteral("The replaced file is kept as "))
                          << kept << "\n";
        },
        nothingChanged());
}

} // namespace Tools
