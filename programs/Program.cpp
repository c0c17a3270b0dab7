#include "programs/Program.h"

#include "app/Account.h"
#include "app/ProgramPaths.h"
#include "app/StartUp.h"
#include "app/Translations.h"

#include <QApplication>
#include <QSettings>

namespace Programs {

void prepareApplication(QApplication &app)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    App::installRussianTranslations(app);
}

void startProgram(App::ProgramState &state, App::MessageBoxInterface &box, App::MainWindowInterface &window)
{
    App::StartUpContext context{
        state,
        box,
        [] {
            const QSettings settings(QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
            return App::readAccount(settings);
        },
        App::programFolder(),
        window,
        {},
        {},
    };
    App::startUp(context);
}

} // namespace Programs
