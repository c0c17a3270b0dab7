#include "app/main/Program.h"

#include "app/Account.h"
#include "app/ProgramPaths.h"
#include "app/StartUp.h"
#include "app/Translations.h"

#include <QApplication>
#include <QSettings>

namespace App {

void prepareApplication(QApplication &app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    installRussianTranslations(app);
}

void startProgram(ProgramState &state, MessageBoxInterface &box, MainWindowInterface &window)
{
    StartUpContext context{
        state,
        box,
        [] {
            const QSettings settings(QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
            return readAccount(settings);
        },
        programFolder(),
        window,
        {},
        {},
    };
    startUp(context);
}

} // namespace App
