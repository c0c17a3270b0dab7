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

std::string settingsPlace(const InstallationSettings &settings)
{
    return QDir::toNativeSeparators(settings.fileName()).toStdString();
}

// A password is taken from a settings file only while no other user can read it.
void refuseSharedSettingsFile(const InstallationSettings &settings)
{
    if (settings.isFileBased() && Platform::othersCanAccess(settings.fileName()))
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Файл настроек " + settingsPlace(settings) +
                               " доступен другим пользователям, поэтому пароль из него не принят. "
                               "Оставьте доступ к файлу только владельцу (chmod 600).",
                           kSource);
}

// Where one kind of account keeps its user, its password and the password's place.
struct AccountKeys {
    const QString &user, &password, &store;
    QString keyringSuffix;
};

const AccountKeys &workgroupKeys()
{
    static const AccountKeys keys{kUserKey, kPasswordKey, kPasswordStoreKey, QStringLiteral("/Workgroup/Password")};
    return keys;
}

const AccountKeys &serverKeys()
{
    static const AccountKeys keys{kServerUserKey, kServerPasswordKey, kServerPasswordStoreKey,
                                  QStringLiteral("/Database/Password")};
    return keys;
}

} // namespace

Account readAccount(const InstallationSettings &settings, Keyring *keyring)
{
    const bool own = settings.hasOwn(kUserKey);
    const QString folder = QDir::toNativeSeparators(settings.programFolder());
    const QString origin = own ? QStringLiteral("настройки установки %1 в %2").arg(folder, settings.fileName())
                               : QStringLiteral("общие настройки программы в %1").arg(settings.fileName());
    const QString user = own ? settings.value(kUserKey).toString()
                             : (settings.hasShared(kUserKey) ? settings.value(kUserKey).toString() : QString());
    const bool inKeyring = own && settings.value(kPasswordStoreKey).toString() == QLatin1String("keyring");
    if (inKeyring && !user.isEmpty()) {
        QString why = QStringLiteral("связки ключей в этом сеансе нет");
        const std::optional<QString> password = keyring ? keyring->read(keyringKey(settings), why) : std::nullopt;
        if (!password)
            throw Store::Error(Store::ErrorNumber::ProviderError,
                               "Пароль учётной записи рабочей группы для папки программы " + folder.toStdString() +
                                   " хранится в связке ключей рабочего стола, но прочитать его не удалось (" +
                                   why.toStdString() +
                                   "). Войдите в сеанс рабочего стола, где связка ключей открыта, или запишите "
                                   "учётную запись заново командой kerlan-initdb --save-settings.",
                               kSource);
        return Account{user.toStdString(), password->toStdString(),
                       QStringLiteral("настройки установки %1 в %2 (пароль — в связке ключей рабочего стола)")
                           .arg(folder, settings.fileName())};
    }
    const bool hasPassword = own ? settings.hasOwn(kPasswordKey) : settings.hasShared(kPasswordKey);
    if (user.isEmpty() || !hasPassword)
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Учётная запись рабочей группы для папки программы " + folder.toStdString() +
                               " не настроена: задайте имя и пароль в настройках программы (" +
                               settingsPlace(settings) + ") командой kerlan-initdb --save-settings.",
                           kSource);
    refuseSharedSettingsFile(settings);
    return Account{user.toStdString(), settings.value(kPasswordKey).toString().toStdString(), origin};
}

namespace {

PasswordPlace writeAccountTo(InstallationSettings &settings, const AccountKeys &keys, const QString &user,
                             const QString &password, Keyring *keyring, QString *keyringRefusal)
{
    QString why;
    if (keyring && keyring->write(settings.stableName() + keys.keyringSuffix, password, why)) {
        settings.setValue(keys.user, user);
        settings.setValue(keys.store, QStringLiteral("keyring"));
        settings.remove(keys.password);
        settings.sync();
        return PasswordPlace::Keyring;
    }
    if (keyring && keyringRefusal)
        *keyringRefusal = why;
    // Restrict the file before the password reaches it; the settings writer keeps the permissions
    // of the file it replaces.
    if (settings.isFileBased()) {
        const QFileInfo info(settings.fileName());
        QDir().mkpath(info.absolutePath());
        QFile file(settings.fileName());
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.close();
        Platform::restrictToOwner(settings.fileName());
    }
    settings.setValue(keys.user, user);
    settings.setValue(keys.password, password);
    settings.remove(keys.store);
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

QString keyringKey(const InstallationSettings &settings)
{
    return settings.stableName() + workgroupKeys().keyringSuffix;
}

QString serverAccountCommand(const QString &programFolder, const QString &user)
{
    const QString folder = QDir::toNativeSeparators(programFolder);
    const QString quoted = folder.contains(QLatin1Char(' ')) ? QLatin1Char('"') + folder + QLatin1Char('"') : folder;
    return QStringLiteral("kerlan-initdb %1 --server-account %2 --save-settings").arg(quoted, user);
}

std::optional<Account> readServerAccount(const InstallationSettings &settings, Keyring *keyring)
{
    const QString user = settings.hasOwn(kServerUserKey) ? settings.value(kServerUserKey).toString() : QString();
    if (user.isEmpty())
        return std::nullopt;
    const QString folder = QDir::toNativeSeparators(settings.programFolder());
    const std::string fix = serverAccountCommand(settings.programFolder(), user).toStdString();
    if (settings.value(kServerPasswordStoreKey).toString() == QLatin1String("keyring")) {
        QString why = QStringLiteral("связки ключей в этом сеансе нет");
        const std::optional<QString> password =
            keyring ? keyring->read(settings.stableName() + serverKeys().keyringSuffix, why) : std::nullopt;
        if (!password)
            throw Store::Error(
                Store::ErrorNumber::ProviderError,
                "Пароль учётной записи сервера " + user.toStdString() + " для папки программы " + folder.toStdString() +
                    " хранится в связке ключей рабочего стола, но прочитать его не удалось (" + why.toStdString() +
                    "). Войдите в сеанс рабочего стола, где связка ключей открыта, или запишите "
                    "учётную запись заново командой " +
                    fix + ".",
                kSource);
        return Account{user.toStdString(), password->toStdString(),
                       QStringLiteral("учётная запись сервера в настройках установки %1 (пароль — в связке ключей "
                                      "рабочего стола)")
                           .arg(folder)};
    }
    if (!settings.hasOwn(kServerPasswordKey))
        return Account{user.toStdString(),
                       {},
                       QStringLiteral("учётная запись сервера в настройках установки %1 в %2 (пароль — из файла "
                                      "паролей PostgreSQL)")
                           .arg(folder, settings.fileName())};
    refuseSharedSettingsFile(settings);
    return Account{
        user.toStdString(), settings.value(kServerPasswordKey).toString().toStdString(),
        QStringLiteral("учётная запись сервера в настройках установки %1 в %2").arg(folder, settings.fileName())};
}

} // namespace Settings
