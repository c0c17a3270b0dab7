#pragma once

#include <QString>

#include <string>

class QSettings;

namespace App {

// The workgroup account of an installation. Never shown, logged or written by the program.
struct Account {
    std::string user;
    std::string password;
};

// Settings keys of the account in the program's settings (organisation and application "Kerlan").
inline const QString kUserKey = QStringLiteral("Workgroup/User");
inline const QString kPasswordKey = QStringLiteral("Workgroup/Password");

// Reads the account; raises Store::Error when it is not set up, or when the settings file that
// holds the password can be read by other users.
Account readAccount(const QSettings &settings);

// Stores the account (installation tools only) and makes the settings file readable by its owner only.
void writeAccount(QSettings &settings, const QString &user, const QString &password);

} // namespace App
