// The program: start-up wires the state, the message boxes, the settings and the main window.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "app/main/Program.h"
#include "info/AboutWindow.h"
#include "info/WhatsNewWindow.h"
#include "platform/ProgramLauncher.h"
#include "platform/Registry.h"
#include "register/MainWindow.h"
#include "register/RegisterHost.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    App::prepareApplication(app);

    App::ProgramState state;
    App::QtMessageBox box;
    const std::unique_ptr<Platform::Registry> registry = Platform::systemRegistry();
    const std::unique_ptr<Platform::ProgramLauncher> launcher = Platform::systemLauncher();
    Register::ChildWindows children;
    children.openWhatsNew = [&box](QWidget *parent) { Info::showWhatsNew(box, parent); };
    children.openAbout = [&](QWidget *parent) {
        Info::showAbout(box, {*registry, *launcher, &Info::fileExists}, parent);
    };
    Register::MainWindow mainWindow(state, box);
    App::startProgram(state, box, mainWindow);
    return app.exec();
}
