#pragma once

#include <QString>

#include <optional>
#include <string>

namespace Settings {

class InstallationSettings;
class Keyring;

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
// password always come from the same place: the password from the keyring when the settings say
// it is kept there (Workgroup/PasswordStore = keyring), else from the settings file. Raises
// Store::Error when no account is set up, when the keyring cannot give the password, or when the
// settings file that holds the password can be read by other users.
Account readAccount(const InstallationSettings &settings, Keyring *keyring = nullptr);

// Where writeAccount put the password.
enum class PasswordPlace { Keyring, SettingsFile };

// Stores the account in the installation's own settings (installation tools only): the user name in
// the settings, the password in the keyring when one is given and takes it, otherwise in the
// settings file, which is then made readable by its owner only (keyringRefusal, when given, then
// holds why the keyring did not take it).
PasswordPlace writeAccount(InstallationSettings &settings, const QString &user, const QString &password,
                           Keyring *keyring = nullptr, QString *keyringRefusal = nullptr);

// The key of an installation's workgroup password in the keyring.
QString keyringKey(const InstallationSettings &settings);

inline const QString kPasswordStoreKey = QStringLiteral("Workgroup/PasswordStore");

// The desk's own login on a server, kept apart from the workgroup account so that the two never
// clash (a clerk's workgroup account is not the desk's server login):
//   Database/User           the login role
//   Database/PasswordStore  "keyring" when the password is in the desktop's keyring, else
//   Database/Password       the password, in the settings file readable by its owner only
// Written by kerlan-initdb FOLDER --server-account NAME --save-settings.
inline const QString kServerUserKey = QStringLiteral("Database/User");
inline const QString kServerPasswordKey = QStringLiteral("Database/Password");
inline const QString kServerPasswordStoreKey = QStringLiteral("Database/PasswordStore");

// The installation's own server account; nothing when it has none (the server login then comes
// from the connection text, and its password from ~/.pgpass). Raises Store::Error, as readAccount
// does, when the password cannot be read from where the settings say it is, or the settings file
// holding it can be read by other users.
std::optional<Account> readServerAccount(const InstallationSettings &settings, Keyring *keyring = nullptr);
// Stores the server account in the installation's own settings, as writeAccount stores the
// workgroup's.
PasswordPlace writeServerAccount(InstallationSettings &settings, const QString &user, const QString &password,
                                 Keyring *keyring = nullptr, QString *keyringRefusal = nullptr);

// The command that stores an installation's server account, as messages name it.
QString serverAccountCommand(const QString &programFolder, const QString &user);

} // namespace Settings
