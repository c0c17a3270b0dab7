#pragma once

// What making an installation's files takes, shared by the commands that make one (demo data, an
// import) and the one that stores an account for an installation already there.

#include "app/CommandLine.h"
#include "settings/Account.h"
#include "settings/Keyring.h"
#include "store/Connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace Tools {

// The files of the installation in a program folder.
struct InstallationFiles {
    explicit InstallationFiles(const QString &programFolder);
    QString folder, dataDir, database, workgroup, importReport;
};

// The program folder the command names: its one argument. Raises UsageError when there is none
// or there are more.
QString folderArgument(const App::CommandLine &line);
// The workgroup account's name: --user, else Admin. Raises UsageError for an empty --user.
QString userOption(const App::CommandLine &line);

// Says on standard error which of the files is there already and returns true; the tool never
// overwrites one.
bool anyExists(const QStringList &files);

// Stores the account in the installation's settings (the password in the desktop's keyring where
// there is one) and says where; raises Store::Error when the settings cannot be written.
void storeAccount(const QString &folder, const QString &user, const std::string &password);

// The desktop's keyring as the tools ask it: a keyring that asks for its own password in a window
// on the desktop is waited for with a word on the terminal, and given up on after
// Settings::keyringWaitOfTools().
std::unique_ptr<Settings::Keyring> toolsKeyring();
// After a password went into the owner-only settings file, says so when it was because the keyring
// did not answer, with what to do to keep it there.
void sayIfTheKeyringGaveNoAnswer(Settings::PasswordPlace place, const QString &refusal);

// Makes the database and the workgroup file with the one account, lets fill add the register's
// rows through a connection opened with that account, and stores the account when saveSettings.
// A run that fails part-way removes what it made (also those of alsoMade that fill made), so that
// it can simply be run again; it then names the failure and returns 1, else 0.
int makeInstallation(const InstallationFiles &files, const QString &user, const std::string &password,
                     bool saveSettings, const std::function<void(Store::Connection &)> &fill,
                     const QStringList &alsoMade = {});

} // namespace Tools
