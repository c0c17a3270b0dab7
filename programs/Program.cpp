#include "programs/Program.h"

#include "app/Account.h"
#include "app/InstallationSettings.h"
#include "app/ProgramPaths.h"
#include "app/StartUp.h"
#include "app/Translations.h"

#include <QApplication>

namespace Programs {

void prepareApplication(QApplication &app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    App::installRussianTranslations(app);
}

void startProgram(App::ProgramState &state, App::MessageBoxInterface &box, App::MainWindowInterface &window)
{
    const QString folder = App::chooseProgramFolder(QString());
    App::StartUpContext context{
        state,
        box,
        [folder] { return App::readAccount(App::InstallationSettings(folder)); },
        folder,
        window,
        {},
        {},
    };
    App::startUp(context);
}

} // namespace Programs
