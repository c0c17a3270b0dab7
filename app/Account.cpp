#include "app/Account.h"

#include "platform/FilePrivacy.h"
#include "store/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace App {

namespace {
const char *const kSource = "Kerlan.Settings";

bool fileBased(const QSettings &settings)
{
    return settings.format() == QSettings::IniFormat || QFileInfo(settings.fileName()).isAbsolute();
}
} // namespace

Account readAccount(const QSettings &settings)
{
    const QString user = settings.value(kUserKey).toString();
    const QVariant password = settings.value(kPasswordKey);
    if (user.isEmpty() || !password.isValid())
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Учётная запись рабочей группы не настроена: задайте имя и пароль в настройках "
                           "программы (" + settings.fileName().toStdString() + ").",
                           kSource);
    if (fileBased(settings) && Platform::othersCanAccess(settings.fileName()))
        throw Store::Error(Store::ErrorNumber::ProviderError,
                           "Файл настроек " + settings.fileName().toStdString() +
                               " доступен другим пользователям, поэтому пароль из него не принят. "
                               "Оставьте доступ к файлу только владельцу (chmod 600).",
                           kSource);
    return Account{user.toStdString(), password.toString().toStdString()};
}

void writeAccount(QSettings &settings, const QString &user, const QString &password)
{
    // Restrict the file before the password reaches it; the settings writer keeps the permissions
    // of the file it replaces.
    if (fileBased(settings)) {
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
    if (fileBased(settings))
        Platform::restrictToOwner(settings.fileName());
}

} // namespace App
