#pragma once

#include "app/CommandLine.h"

#include <QString>

#include <optional>

class QApplication;

namespace App {
struct ProgramState;
class MessageBoxInterface;
class MainWindowInterface;
} // namespace App

namespace Programs {

// What every program of the build sets up first: the settings' names, Russian translations and
// the guard of the windows' access keys.
void prepareApplication(QApplication &app);

// Reads the command line the window programs share (--help, --version, --folder DIR) before any window exists; returns the exit code when the program is to
// stop (after --help, --version or a wrong option), else leaves the folder given with --folder
// (empty when none) in folder.
std::optional<int> readCommandLine(const QString &program, const App::Words &summary, int argc, char **argv,
                                   QString &folder);

// Starts the program with the given window as its main window: the program's folder (the given
// one, else the Program/Folder setting, else the executable's folder), the database and the
// workgroup account of that installation's settings, the error reporter of start-up. False when
// start-up found nothing to work on (it has said why); the program then ends.
bool startProgram(App::ProgramState &state, App::MessageBoxInterface &box, App::MainWindowInterface &window,
                  const QString &folder = {});

} // namespace Programs
