/*
 * Turns an installation's settings into the login for its PostgreSQL server. readServerLogin first
 * decides whether a server is set at all, then checks its connection text, then picks the role:
 * the installation's own server account, else the workgroup account if the parsed text names the
 * same user or none, else whatever the text says. A password is read at once, but it is handed
 * out, or its read failure rethrown, only when login.password is called.
 */
#include "settings/ServerSettings.h"

#include "settings/Account.h"
#include "settings/DeskSettings.h"
#include "settings/InstallationSettings.h"
#include "settings/Keyring.h"
#include "store/Error.h"

#include <QDir>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

namespace Settings {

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
    // The user's place decides where the password is looked for: an own user beside a shared
    // password counts as having none. The password store key counts too, since the secret itself
    // is then kept outside the settings.
    const bool own = settings.hasOwn(kUserKey);
    const auto has = [&](const QString &key) { return own ? settings.hasOwn(key) : settings.hasShared(key); };
    return has(kPasswordKey) || has(kPasswordStoreKey);
}
} // namespace

Store::ServerLogin serverLoginAs(const QString &connectionText, const QString &user)
{
    Store::ServerLogin login;
    login.connectionString = connectionText.toStdString();
    login.user = user.toStdString();
    if (auto pairs = parseConnectionText(connectionText)) {
        // The text is recomposed only when a user pair was dropped, otherwise it stays exactly as
        // written. For the user ivanova, "host=pk dbname=kerlan user=desk" becomes "host=pk
        // dbname=kerlan".
        if (pairs->removeIf([](const auto &pair) { return pair.first == QLatin1String("user"); }) > 0)
            login.connectionString = composeConnectionText(*pairs).toStdString();
    }
    return login;
}

std::optional<Store::ServerLogin> readServerLogin(const QString &programFolder, const QString &iniFile,
                                                  Keyring *keyring)
{
    const auto settings = settingsOf(programFolder, iniFile);
    if (!settings->hasOwn(kServerKey) && !settings->hasShared(kServerKey))
        return std::nullopt;
    // Set, the server is the register: a value that cannot be read is named, and the file is not
    // opened in its place.
    const QVariant stored = settings->value(kServerKey);
    // An unquoted comma makes QSettings return a list instead of a string; it becomes empty text
    // here and is refused below.
    const QString server = stored.typeId() == QMetaType::QString ? stored.toString().trimmed() : QString();
    const bool uri =
        server.startsWith(QLatin1String("postgres://")) || server.startsWith(QLatin1String("postgresql://"));
    const auto pairs = uri ? std::nullopt : parseConnectionText(server);
    if (server.isEmpty() || (!uri && !pairs))
        throw Store::Error(
            Store::ErrorNumber::ProviderError,
            Store::inRunLanguage(
                "Настройка Database/Server установки " + QDir::toNativeSeparators(programFolder).toStdString() + " в " +
                    QDir::toNativeSeparators(settings->fileName()).toStdString() +
                    " не читается как строка подключения к серверу (пары ключ=значение через пробел, например "
                    "host=pk-server dbname=kerlan; значение с запятой возьмите в кавычки), поэтому реестр не открыт.",
                "The Database/Server setting of the installation " +
                    QDir::toNativeSeparators(programFolder).toStdString() + " in " +
                    QDir::toNativeSeparators(settings->fileName()).toStdString() +
                    " does not read as a server connection string (key=value pairs separated by blanks, such as "
                    "host=pk-server dbname=kerlan; put a value with a comma in quotes), so the register is not "
                    "opened."),
            "Kerlan.Settings");
    Store::ServerLogin login;
    login.connectionString = server.toStdString();
    bool ok = false;
    const int timeout = settings->value(kConnectTimeoutKey).toInt(&ok);
    // 0 becomes 2, 90 becomes 60, and a missing or non-numeric value gives 5.
    login.connectTimeoutSeconds = ok ? std::clamp(timeout, 2, 60) : 5;

    std::unique_ptr<Keyring> desktop;
    const auto theKeyring = [&] {
        // Opened only at the first need and only when the caller gave none; desktop owns it until
        // this function returns.
        if (!keyring)
            keyring = (desktop = desktopKeyring()).get();
        return keyring;
    };
    // The password as read now, or the failure to read it, raised at the connect that needs it.
    const auto keep = [&login](const std::function<std::string()> &read) {
        std::string password;
        std::exception_ptr failure;
        try {
            password = read();
        } catch (...) {
            failure = std::current_exception();
        }
        // Captures copies, so it still works once settings and keyring are gone, and repeated
        // calls give the same result.
        login.password = [password, failure]() -> std::string {
            if (failure)
                std::rethrow_exception(failure);
            return password;
        };
    };
    if (settings->hasOwn(kServerUserKey)) {
        const Store::ServerLogin as = serverLoginAs(server, settings->value(kServerUserKey).toString());
        login.connectionString = as.connectionString;
        login.user = as.user;
        keep([&]() -> std::string {
            const auto account = readServerAccount(*settings, theKeyring());
            return account ? account->password : std::string();
        });
        return login;
    }
    QString textUser;
    for (const auto &[keyword, value] : pairs.value_or(QList<QPair<QString, QString>>{}))
        if (keyword == QLatin1String("user"))
            textUser = value;
    const QString accountUser = settings->value(kUserKey).toString();
    // With user=desk in the text and clerk as the account, login.user and login.password stay
    // unset, and the text alone names the role.
    if (!textUser.isEmpty() && textUser != accountUser)
        return login;
    login.user = accountUser.toStdString();
    keep([&]() -> std::string {
        // Checked first because readAccount raises for a user without a password, and that failure
        // would then stop the connect instead of leaving the password empty.
        return hasAccountPassword(*settings) ? readAccount(*settings, theKeyring()).password : std::string();
    });
    return login;
}

} // namespace Settings
