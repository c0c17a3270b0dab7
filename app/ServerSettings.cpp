/*
 * Builds the login for a register on a server from the installation's settings, or gives nothing
 * when the server text is blank. The password is fetched while the login is built, and the
 * outcome, a password or an exception, goes into the login's password function, which replays it
 * at each call. A failed reading therefore still returns a login.
 */
#include "app/ServerSettings.h"

#include "app/Account.h"
#include "app/InstallationSettings.h"
#include "app/Keyring.h"

#include <algorithm>
#include <memory>

namespace App {

namespace {
std::unique_ptr<InstallationSettings> settingsOf(const QString &folder, const QString &iniFile)
{
    return iniFile.isEmpty() ? std::make_unique<InstallationSettings>(folder)
                             : std::make_unique<InstallationSettings>(folder, iniFile);
}

// User and password come from the same place, as readAccount takes them: the settings file or,
// when the settings say so, the desktop's keyring.
bool hasAccountPassword(const InstallationSettings &settings)
{
    const bool own = settings.hasOwn(kUserKey);
    const auto has = [&](const QString &key) { return own ? settings.hasOwn(key) : settings.hasShared(key); };
    return has(kPasswordKey) || has(kPasswordStoreKey);
}
} // namespace

std::optional<Store::ServerLogin> readServerLogin(const QString &programFolder, const QString &iniFile,
                                                  Keyring *keyring)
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
    // A number out of range moves to the nearer end: 0 gives 2, 300 gives 60. Text that is no
    // number gives 5.
    login.connectTimeoutSeconds = ok ? std::clamp(timeout, 2, 60) : 5;
    std::string password;
    std::exception_ptr failure;
    if (hasAccountPassword(*settings)) {
        try {
            // Owns a keyring made here until the try block ends; keyring only points at it, so it
            // must not be used after the block.
            std::unique_ptr<Keyring> desktop;
            if (!keyring)
                keyring = (desktop = desktopKeyring()).get();
            password = readAccount(*settings, keyring).password;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Captures by value, because the function outlives this call.
    login.password = [password, failure]() -> std::string {
        if (failure)
            std::rethrow_exception(failure);
        return password;
    };
    return login;
}

} // namespace App
