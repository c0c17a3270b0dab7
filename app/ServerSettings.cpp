#include "app/ServerSettings.h"

#include "app/Account.h"
#include "app/InstallationSettings.h"

#include <algorithm>
#include <memory>

namespace App {

namespace {
std::unique_ptr<InstallationSettings> settingsOf(const QString &folder, const QString &iniFile)
{
    return iniFile.isEmpty() ? std::make_unique<InstallationSettings>(folder)
                             : std::make_unique<InstallationSettings>(folder, iniFile);
}

// User and password come from the same place, as readAccount takes them.
bool hasAccountPassword(const InstallationSettings &settings)
{
    return settings.hasOwn(kUserKey) ? settings.hasOwn(kPasswordKey) : settings.hasShared(kPasswordKey);
}
} // namespace

std::optional<Store::ServerLogin> readServerLogin(const QString &programFolder, const QString &iniFile)
{
    const auto settings = settingsOf(programFolder, iniFile);
    const QString server = settings->value(kServerKey).toString().trimmed();
    if (server.isEmpty())
        return std::nullopt;
    Store::ServerLogin login;
    login.connectionString = server.toStdString();
    login.user = settings->value(kUserKey).toString().toStdString();
    bool ok = false;
    const int timeout = settings->value(kConnectTimeoutKey).toInt(&ok);
    login.connectTimeoutSeconds = ok ? std::clamp(timeout, 2, 60) : 5;
    login.password = [programFolder, iniFile]() -> std::string {
        const auto current = settingsOf(programFolder, iniFile);
        if (!hasAccountPassword(*current))
            return {};
        return readAccount(*current).password;
    };
    return login;
}

} // namespace App
