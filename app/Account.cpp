#include "app/Account.h"

#include "app/InstallationSettings.h"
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

Account readAccount(const InstallationSettings &settings)
{
    const bool own = settings.hasOwn(kUserKey);
    const QString folder = QDir::toNativeSeparators(settings.programFolder());
    const QString origin = own ? QStringLiteral("настройки установки %1 в %2").arg(folder, settings.fileName())
                               : QStringLiteral("общие настройки программы в %1").arg(settings.fileName());
    const QString user = own ? settings.value(kUserKey).toString()
                             : (settings.hasShared(kUserKey) ? settings.value(kUserKey).toString() : QString());
    const bool hasPassword = own ? settings.hasOwn(kPasswordKey) : settings.hasShared(kPasswordKey);
    if (user.isEmpty() || !hasPassword)
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Учётная запись рабочей группы для папки программы " + folder.toStdString() +
                               " не настроена: задайте имя и пароль в настройках программы (" +
                               settingsPlace(settings) + ") командой kerlan-initdb --save-settings.",
                           kSource);
    if (settings.isFileBased() && Platform::othersCanAccess(settings.fileName()))
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Файл настроек " + settingsPlace(settings) +
                               " доступен другим пользователям, поэтому пароль из него не принят. "
                               "Оставьте доступ к файлу только владельцу (chmod 600).",
                           kSource);
    return Account{user.toStdString(), settings.value(kPasswordKey).toString().toStdString(), origin};
}

void writeAccount(InstallationSettings &settings, const QString &user, const QString &password)
{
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
    settings.sync();
    if (settings.isFileBased())
        Platform::restrictToOwner(settings.fileName());
}

} // namespace App
