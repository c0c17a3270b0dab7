/*
 * Sets the application's names and translations, and gathers the program folder, an account reader
 * and the caller's window into one context for start-up.
 */
#include "app/main/Program.h"

#include "app/Account.h"
#include "app/InstallationSettings.h"
#include "app/ProgramPaths.h"
#include "app/StartUp.h"
#include "app/Translations.h"

#include <QApplication>

namespace App {

void prepareApplication(QApplication &app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    installRussianTranslations(app);
}

void startProgram(ProgramState &state, MessageBoxInterface &box, MainWindowInterface &window)
{
    const QString folder = chooseProgramFolder(QString());
    // The lambda keeps its own copy of the folder and reads the account only when called, so a
    // failed read surfaces there.
    StartUpContext context{
        state,
        box,
        [folder] { return readAccount(InstallationSettings(folder)); },
        folder,
        window,
        {},
        {},
    };
    startUp(context);
}

} // namespace App
