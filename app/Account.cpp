/*
 * Moves a workgroup account between an installation's settings, the desktop keyring and an Account
 * value. The entry under kPasswordStoreKey links the two directions: writeAccount sets it when the
 * keyring took the password and removes it when the settings hold the password, and readAccount
 * follows it to one place only. Both go through keyringKey, so the entry written is the one looked
 * up later. A read that cannot give a complete account throws a Store::Error whose text tells the
 * user which command or permission puts it right.
 */
#include "app/Account.h"

#include "app/InstallationSettings.h"
#include "app/Keyring.h"
#include "platform/FilePrivacy.h"
#include "store/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace App {

namespace {
const char *const kSource = "Kerlan.Settings";

std::string settingsPlace(const InstallationSettings &settings)
{
    return QDir::toNativeSeparators(settings.fileName()).toStdString();
}
} // namespace

QString keyringKey(const InstallationSettings &settings)
{
    // The settings group leads the key, so installations with different groups have separate
    // keyring entries.
    return settings.group() + QStringLiteral("/Workgroup/Password");
}

Account readAccount(const InstallationSettings &settings, Keyring *keyring)
{
    const bool own = settings.hasOwn(kUserKey);
    const QString folder = QDir::toNativeSeparators(settings.programFolder());
    const QString origin = own ? QStringLiteral("настройки установки %1 в %2").arg(folder, settings.fileName())
                               : QStringLiteral("общие настройки программы в %1").arg(settings.fileName());
    const QString user = own ? settings.value(kUserKey).toString()
                             : (settings.hasShared(kUserKey) ? settings.value(kUserKey).toString() : QString());
    // The marker counts only beside a user name of the installation's own; a shared account is
    // read from the settings even if the marker is there.
    const bool inKeyring = own && settings.value(kPasswordStoreKey).toString() == QLatin1String("keyring");
    if (inKeyring && !user.isEmpty()) {
        // This preset is the reason shown when keyring is null, since read() is then not called.
        QString why = QStringLiteral("связки ключей в этом сеансе нет");
        const std::optional<QString> password = keyring ? keyring->read(keyringKey(settings), why) : std::nullopt;
        // There is no fallback to a password in the settings: a marked account whose keyring entry
        // cannot be read is an error. An empty password that was read is accepted, because only
        // nullopt counts as failure.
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
    // The password is looked for where the user name came from. An own user name without an own
    // password is therefore an error, even if a shared password exists, and the two accounts are
    // never mixed.
    const bool hasPassword = own ? settings.hasOwn(kPasswordKey) : settings.hasShared(kPasswordKey);
    if (user.isEmpty() || !hasPassword)
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Учётная запись рабочей группы для папки программы " + folder.toStdString() +
                               " не настроена: задайте имя и пароль в настройках программы (" +
                               settingsPlace(settings) + ") командой kerlan-initdb --save-settings.",
                           kSource);
    // Accounts from the keyring have returned above, so the permissions matter only when the
    // password comes out of the file itself.
    if (settings.isFileBased() && Platform::othersCanAccess(settings.fileName()))
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Файл настроек " + settingsPlace(settings) +
                               " доступен другим пользователям, поэтому пароль из него не принят. "
                               "Оставьте доступ к файлу только владельцу (chmod 600).",
                           kSource);
    return Account{user.toStdString(), settings.value(kPasswordKey).toString().toStdString(), origin};
}

PasswordPlace writeAccount(InstallationSettings &settings, const QString &user, const QString &password,
                           Keyring *keyring)
{
    QString why;
    // The keyring goes first, and the settings change only after it took the password. If it
    // refuses, nothing has been altered yet and the password goes to the settings below.
    if (keyring && keyring->write(keyringKey(settings), password, why)) {
        settings.setValue(kUserKey, user);
        settings.setValue(kPasswordStoreKey, QStringLiteral("keyring"));
        settings.remove(kPasswordKey);
        settings.sync();
        return PasswordPlace::Keyring;
    }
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
    settings.setValue(kUserKey, user);
    settings.setValue(kPasswordKey, password);
    // A marker left from an earlier keyring account would send the next readAccount to the
    // keyring, past the password just stored.
    settings.remove(kPasswordStoreKey);
    settings.sync();
    // Applied again to the file as sync() left it.
    if (settings.isFileBased())
        Platform::restrictToOwner(settings.fileName());
    return PasswordPlace::SettingsFile;
}

} // namespace App
