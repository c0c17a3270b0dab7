#pragma once

#include <QString>

#include <string>

namespace App {

class InstallationSettings;

// The workgroup account of an installation. Never shown, logged or written by the program.
struct Account {
    std::string user;
    std::string password;
    // Where the account was read from, in words for messages ("настройки установки /opt/kerlan в
    // файле …"); never holds the password.
    QString origin;
};

// Reads the installation's account: its own values when it has a user name of its own, else the
// shared top-level ones that settings written before installations were kept apart hold. User and
// password always come from the same place. Raises Store::Error when no account is set up, or when
// the settings file that holds the password can be read by other users.
Account readAccount(const InstallationSettings &settings);

// Stores the account in the installation's own settings (installation tools only) and makes the
// settings file readable by its owner only.
void writeAccount(InstallationSettings &settings, const QString &user, const QString &password);

} // namespace App
