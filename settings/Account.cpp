/*
 * Reads and stores two logins of an installation, the workgroup's and the server's, with each
 * password either in the desktop keyring or in the settings. Both writers go through
 * writeAccountTo and differ only in the AccountKeys they pass; the readers are separate because
 * they treat a missing account or password differently. The password-store key ties the sides
 * together: writing sets it to "keyring" or removes it, and reading goes by it to choose where to
 * look. Keyring entries are named by the installation's stable name plus a suffix, so readers and
 * writers must build that name alike.
 */
#include "settings/Account.h"

#include "platform/FilePrivacy.h"
#include "settings/InstallationSettings.h"
#include "settings/Keyring.h"
#include "store/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Settings {

namespace {
const char *const kSource = "Kerlan.Settings";

// The location with the platform's own separators, as a std::string that can be joined into the
// error texts below.
std::string settingsPlace(const InstallationSettings &settings)
{
    return QDir::toNativeSeparators(settings.fileName()).toStdString();
}

// A password is taken from a settings file only while no other user can read it.
void refuseSharedSettingsFile(const InstallationSettings &settings)
{
    // Settings that are not kept in a file have no file permissions to look at, so they pass.
    // Writing restricts the file too, but its permissions can change afterwards, so a read that
    // takes a password from it checks again.
    if (settings.isFileBased() && Platform::othersCanAccess(settings.fileName()))
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           Store::inRunLanguage("Файл настроек " + settingsPlace(settings) +
                                                    " доступен другим пользователям, поэтому пароль из него не "
                                                    "принят. Оставьте доступ к файлу только владельцу (chmod 600).",
                                                "The settings file " + settingsPlace(settings) +
                                                    " can be read by other users, so its password is not taken. "
                                                    "Leave the file to its owner only (chmod 600)."),
                           kSource);
}

// Where one kind of account keeps its user, its password and the password's place.
struct AccountKeys {
    // These are references, so whatever they are bound to has to outlive the struct; the key
    // constants used below live as long as the program.
    const QString &user, &password, &store;
    QString keyringSuffix;
};

// Built on the first call and then shared, so the returned reference stays valid for callers. The
// suffix is part of the keyring entry's name: changing it would cut off passwords already stored
// under the old name.
const AccountKeys &workgroupKeys()
{
    static const AccountKeys keys{kUserKey, kPasswordKey, kPasswordStoreKey, QStringLiteral("/Workgroup/Password")};
    return keys;
}

// The suffix differs from the workgroup's so that an installation's two passwords do not overwrite
// each other: for a stable name X the entries are X/Workgroup/Password and X/Database/Password.
const AccountKeys &serverKeys()
{
    static const AccountKeys keys{kServerUserKey, kServerPasswordKey, kServerPasswordStoreKey,
                                  QStringLiteral("/Database/Password")};
    return keys;
}

} // namespace

// Whether the installation has a user name of its own decides the scope of everything else. The
// keyring is then tried if the settings point to it, and the settings themselves otherwise. A
// failed keyring read ends in an error; it does not fall back to a password in the file.
Account readAccount(const InstallationSettings &settings, Keyring *keyring)
{
    const bool own = settings.hasOwn(kUserKey);
    const QString folder = QDir::toNativeSeparators(settings.programFolder());
    const QString origin = own ? Store::inRunLanguage(QStringLiteral("настройки установки %1 в %2"),
                                                      QStringLiteral("the settings of the installation %1 in %2"))
                                     .arg(folder, settings.fileName())
                               : Store::inRunLanguage(QStringLiteral("общие настройки программы в %1"),
                                                      QStringLiteral("the program's system-wide settings in %1"))
                                     .arg(settings.fileName());
    // When the installation's own name is present but empty, the shared account is not tried, and
    // the "not set up" error below follows.
    const QString user = own ? settings.value(kUserKey).toString()
                             : (settings.hasShared(kUserKey) ? settings.value(kUserKey).toString() : QString());
    // The keyring counts only for an own account, because keyringKey names the entry by
    // installation. A shared account has its password taken from the settings.
    const bool inKeyring = own && settings.value(kPasswordStoreKey).toString() == QLatin1String("keyring");
    if (inKeyring && !user.isEmpty()) {
        // Starts as the reason for a null keyring, the case in which read() is not called and
        // nothing else could fill it in.
        QString why = Store::inRunLanguage(QStringLiteral("связки ключей в этом сеансе нет"),
                                           QStringLiteral("this session has no keyring"));
        const std::optional<QString> password = keyring ? keyring->read(keyringKey(settings), why) : std::nullopt;
        if (!password)
            throw Store::Error(
                Store::ErrorNumber::ProviderError,
                Store::inRunLanguage(
                    "Пароль учётной записи рабочей группы для папки программы " + folder.toStdString() +
                        " хранится в связке ключей рабочего стола, но прочитать его не удалось (" + why.toStdString() +
                        "). Войдите в сеанс рабочего стола, где связка ключей открыта, или запишите "
                        "учётную запись заново командой kerlan-initdb --save-settings.",
                    "The password of the workgroup account for the program folder " + folder.toStdString() +
                        " is kept in the desktop's keyring, but it could not be read (" + why.toStdString() +
                        "). Log in to a desktop session whose keyring is open, or write the account again "
                        "with kerlan-initdb --save-settings."),
                kSource);
        // The file's permissions are not checked on this path, because the password did not come
        // from the file.
        return Account{user.toStdString(), password->toStdString(),
                       Store::inRunLanguage(
                           QStringLiteral("настройки установки %1 в %2 (пароль — в связке ключей рабочего стола)"),
                           QStringLiteral("the settings of the installation %1 in %2 (the password in the desktop's "
                                          "keyring)"))
                           .arg(folder, settings.fileName())};
    }
    // Tested in the same scope as the user name: an own user with only a shared password is
    // reported as not set up, rather than being paired with another account's password.
    const bool hasPassword = own ? settings.hasOwn(kPasswordKey) : settings.hasShared(kPasswordKey);
    if (user.isEmpty() || !hasPassword)
        throw Store::Error(
            Store::ErrorNumber::ProviderError,
            Store::inRunLanguage("Учётная запись рабочей группы для папки программы " + folder.toStdString() +
                                     " не настроена: задайте имя и пароль в настройках программы (" +
                                     settingsPlace(settings) + ") командой kerlan-initdb --save-settings.",
                                 "No workgroup account is set up for the program folder " + folder.toStdString() +
                                     ": give the name and the password in the program's settings (" +
                                     settingsPlace(settings) + ") with kerlan-initdb --save-settings."),
            kSource);
    // Comes after the test above, so that an installation without an account is told to set one up
    // and not to change permissions. It must stay ahead of the return, which takes the password
    // from the file.
    refuseSharedSettingsFile(settings);
    return Account{user.toStdString(), settings.value(kPasswordKey).toString().toStdString(), origin};
}

namespace {

// Tries the keyring first and uses the settings when none is given or it refuses. Either way the
// password-store key is brought in line with where the password went, and the return value tells
// the caller which place that was.
PasswordPlace writeAccountTo(InstallationSettings &settings, const AccountKeys &keys, const QString &user,
                             const QString &password, Keyring *keyring, QString *keyringRefusal)
{
    QString why;
    // The keyring has to accept the password before any setting changes. If it refuses, the
    // settings still describe the old account when the fallback starts.
    if (keyring && keyring->write(settings.stableName() + keys.keyringSuffix, password, why)) {
        settings.setValue(keys.user, user);
        settings.setValue(keys.store, QStringLiteral("keyring"));
        // A password left from an earlier save to the settings would otherwise stay there,
        // readable, after the move to the keyring.
        settings.remove(keys.password);
        settings.sync();
        return PasswordPlace::Keyring;
    }
    // Filled only on a refusal: with no keyring given, or after a successful keyring write, the
    // caller's text keeps what it held.
    if (keyring && keyringRefusal)
        *keyringRefusal = why;
    // Restrict the file before the password reaches it; the settings writer keeps the permissions
    // of the file it replaces.
    if (settings.isFileBased()) {
        // Permissions can only be set on a file that exists, so on a first save the folder is made
        // and an empty file created.
        const QFileInfo info(settings.fileName());
        QDir().mkpath(info.absolutePath());
        QFile file(settings.fileName());
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.close();
        Platform::restrictToOwner(settings.fileName());
    }
    settings.setValue(keys.user, user);
    settings.setValue(keys.password, password);
    // A "keyring" mark from an earlier save has to go, or the readers would look in the keyring
    // and miss the password just written.
    settings.remove(keys.store);
    // Writes the changes out now, so that the restriction below applies to the file as it stands
    // with the password in it.
    settings.sync();
    if (settings.isFileBased())
        Platform::restrictToOwner(settings.fileName());
    return PasswordPlace::SettingsFile;
}

} // namespace

PasswordPlace writeAccount(InstallationSettings &settings, const QString &user, const QString &password,
                           Keyring *keyring, QString *keyringRefusal)
{
    return writeAccountTo(settings, workgroupKeys(), user, password, keyring, keyringRefusal);
}

PasswordPlace writeServerAccount(InstallationSettings &settings, const QString &user, const QString &password,
                                 Keyring *keyring, QString *keyringRefusal)
{
    return writeAccountTo(settings, serverKeys(), user, password, keyring, keyringRefusal);
}

// readAccount looks the password up under this name. writeAccountTo builds the same name from the
// same suffix, so a change to one has to be made in the other.
QString keyringKey(const InstallationSettings &settings)
{
    return settings.stableName() + workgroupKeys().keyringSuffix;
}

// Folder /opt/kerlan and user desk give: kerlan-initdb /opt/kerlan --server-account desk
// --save-settings. A folder such as /opt/my desk is put in double quotes, because its space would
// split it into two arguments.
QString serverAccountCommand(const QString &programFolder, const QString &user)
{
    const QString folder = QDir::toNativeSeparators(programFolder);
    const QString quoted = folder.contains(QLatin1Char(' ')) ? QLatin1Char('"') + folder + QLatin1Char('"') : folder;
    // One arg() call fills both places in a single pass; chained calls would also replace a %2
    // that happened to be in the folder's name.
    return QStringLiteral("kerlan-initdb %1 --server-account %2 --save-settings").arg(quoted, user);
}

// Gives nothing when the installation has no server user, an account with an empty password when
// no password is stored, and a full account otherwise. Unlike readAccount, it does not turn to a
// shared user name.
std::optional<Account> readServerAccount(const InstallationSettings &settings, Keyring *keyring)
{
    const QString user = settings.hasOwn(kServerUserKey) ? settings.value(kServerUserKey).toString() : QString();
    if (user.isEmpty())
        return std::nullopt;
    const QString folder = QDir::toNativeSeparators(settings.programFolder());
    // Prepared before the keyring read, so that an error can name the exact command with this
    // folder and user filled in.
    const std::string fix = serverAccountCommand(settings.programFolder(), user).toStdString();
    // The store mark is looked at before the password key, so when it says "keyring" a password in
    // the settings is ignored, even if the keyring read fails.
    if (settings.value(kServerPasswordStoreKey).toString() == QLatin1String("keyring")) {
        QString why = Store::inRunLanguage(QStringLiteral("связки ключей в этом сеансе нет"),
                                           QStringLiteral("this session has no keyring"));
        const std::optional<QString> password =
            keyring ? keyring->read(settings.stableName() + serverKeys().keyringSuffix, why) : std::nullopt;
        if (!password)
            throw Store::Error(
                Store::ErrorNumber::ProviderError,
                Store::inRunLanguage(
                    "Пароль учётной записи сервера " + user.toStdString() + " для папки программы " +
                        folder.toStdString() +
                        " хранится в связке ключей рабочего стола, но прочитать его не удалось (" + why.toStdString() +
                        "). Войдите в сеанс рабочего стола, где связка ключей открыта, или запишите "
                        "учётную запись заново командой " +
                        fix + ".",
                    "The password of the server account " + user.toStdString() + " for the program folder " +
                        folder.toStdString() + " is kept in the desktop's keyring, but it could not be read (" +
                        why.toStdString() +
                        "). Log in to a desktop session whose keyring is open, or write the account again with " + fix +
                        "."),
                kSource);
        return Account{user.toStdString(), password->toStdString(),
                       Store::inRunLanguage(QStringLiteral("учётная запись сервера в настройках установки %1 "
                                                           "(пароль — в связке ключей рабочего стола)"),
                                            QStringLiteral("the server account in the settings of the installation %1 "
                                                           "(the password in the desktop's keyring)"))
                           .arg(folder)};
    }
    // A user without a stored password is a valid setup here, not an error as in readAccount. The
    // password stays empty, and the file check is skipped because no password is taken from the
    // file.
    if (!settings.hasOwn(kServerPasswordKey))
        return Account{user.toStdString(),
                       {},
                       Store::inRunLanguage(QStringLiteral("учётная запись сервера в настройках установки %1 в %2 "
                                                           "(пароль — из файла паролей PostgreSQL)"),
                                            QStringLiteral("the server account in the settings of the installation %1 "
                                                           "in %2 (the password from PostgreSQL's password file)"))
                           .arg(folder, settings.fileName())};
    // From here the password does come from the settings, so the file must pass the check before
    // the value is read.
    refuseSharedSettingsFile(settings);
    return Account{
        user.toStdString(), settings.value(kServerPasswordKey).toString().toStdString(),
        Store::inRunLanguage(QStringLiteral("учётная запись сервера в настройках установки %1 в %2"),
                             QStringLiteral("the server account in the settings of the installation %1 in %2"))
            .arg(folder, settings.fileName())};
}

} // namespace Settings
