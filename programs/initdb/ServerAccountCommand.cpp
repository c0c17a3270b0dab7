/*
 * Stores the server login of one desk in an installation's settings, once the server has accepted
 * it. The server comes from --server or, without that, from the settings; the password comes from
 * standard input. Inside runReporting the login is tried first, then the server, name and password
 * are written and synced, so a refused login leaves the settings untouched.
 */
#include "Commands.h"
#include "NewInstallation.h"
#include "Shared.h"
#include "settings/Account.h"
#include "settings/InstallationSettings.h"
#include "settings/Keyring.h"
#include "settings/ServerSettings.h"
#include "store/Error.h"

#include <iostream>

namespace Tools {

int serverAccountCommand(const App::CommandLine &line)
{
    const QString folder = folderArgument(line);
    const QString user = textOption(line, QStringLiteral("server-account"),
                                    {QStringLiteral("после --server-account нужно имя учётной роли сервера"),
                                     QStringLiteral("--server-account takes the server login's name")});
    const QString given = textOption(line, QStringLiteral("server"),
                                     {QStringLiteral("после --server нужна строка подключения"),
                                      QStringLiteral("--server takes a connection string")});
    Settings::InstallationSettings settings(folder);
    // A server on the command line wins over the stored one; the stored one serves when --server
    // is left out, for instance to change only the login.
    const QString server = given.isEmpty() ? settings.value(Settings::kServerKey).toString().trimmed() : given;
    if (server.isEmpty())
        throw UsageError{
            {QStringLiteral("для установки %1 сервер не задан: укажите его с --server СТРОКА").arg(folder),
             QStringLiteral("the installation %1 names no server: give it with --server CONNSTRING").arg(folder)}};
    const App::Words unchanged{QStringLiteral("настройки не изменены."),
                               QStringLiteral("the settings were not changed.")};
    std::string password;
    if (!readPassword(user, unchanged, password))
        return 1;
    return runReporting(
        [&] {
            // The account is stored only once the server has let it in to the register.
            Store::ServerLogin login = Settings::serverLoginAs(server, user);
            // The login gets its password through a function. It captures the local by reference,
            // which holds because the connection is opened and closed while password is in scope.
            login.password = [&password] { return password; };
            Store::Connection check;
            check.openServer(login);
            check.close();
            // Written only when given, so a server read from the settings is not stored over
            // itself.
            if (!given.isEmpty())
                settings.setValue(Settings::kServerKey, given);
            QString refusal;
            // The keyring made by toolsKeyring is a temporary that lives until this statement
            // ends, so writeServerAccount must not keep the pointer.
            const Settings::PasswordPlace place = Settings::writeServerAccount(
                settings, user, QString::fromStdString(password), toolsKeyring().get(), &refusal);
            // Raising here makes runReporting return 1, and keeps the success message below from
            // claiming a file that was not written.
            if (settings.sync() != QSettings::NoError)
                throw Store::Error(Store::ErrorNumber::ProviderError,
                                   "не удалось записать настройки " + settings.fileName().toStdString(),
                                   "kerlan-initdb");
            const bool keyring = place == Settings::PasswordPlace::Keyring;
            std::cerr << say(QStringLiteral("Учётная запись сервера %1 сохранена в %2 (группа %3); пароль — %4")
                                 .arg(user, settings.fileName(), settings.group(),
                                      keyring ? QStringLiteral("в связке ключей рабочего стола")
                                              : QStringLiteral("в этом же файле, доступном только владельцу")),
                             QStringLiteral("Server account %1 stored in %2 (group %3); the password %4")
                                 .arg(user, settings.fileName(), settings.group(),
                                      keyring ? QStringLiteral("in the desktop's keyring")
                                              : QStringLiteral("in that file, readable by its owner only")))
                      << "\n";
            sayIfTheKeyringGaveNoAnswer(place, refusal);
        },
        unchanged);
}

} // namespace Tools
