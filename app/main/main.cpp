// The program: start-up wires the state, the message boxes, the settings and the main window.
#include "app/Account.h"
#include "app/MessageBox.h"
#include "app/ProgramPaths.h"
#include "app/ProgramState.h"
#include "app/StartUp.h"
#include "app/Translations.h"
#include "export/BrowsWindow.h"
#include "register/MainWindow.h"
#include "word/DesktopViewer.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kerlan"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerlan"));
    App::installRussianTranslations(app);

    App::ProgramState state;
    App::QtMessageBox box;
    // The windows other modules build are wired here as they arrive; an empty hook opens an empty
    // window of the right kind.
    Register::ChildWindows children;
    Word::DesktopViewer documentViewer;
    children.openExport = [&](QWidget *parent) { Export::openBrowsWindow(state, box, documentViewer, parent); };
    Register::MainWindow mainWindow(state, box, children);
    App::StartUpContext context{
        state,
        box,
        [] {
            const QSettings settings(QStringLiteral("Kerlan"), QStringLiteral("Kerlan"));
            return App::readAccount(settings);
        },
        App::programFolder(),
        mainWindow,
        {},
        {},
    };
    App::startUp(context);
    return app.exec();
}
