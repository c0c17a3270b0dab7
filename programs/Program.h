#pragma once

#include "app/CommandLine.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"

#include <QString>

#include <memory>
#include <optional>

class QApplication;

namespace App {
class MainWindowInterface;
} // namespace App

namespace Programs {

// One window program from its command line to its end, as every program of the build runs.
// The command line is read first, before any window exists (--help, --version, --folder DIR);
// unless it ends the program (stop()), the application follows with the settings' names, Russian
// translations and the guard of the windows' access keys, then the program's state and its
// message boxes. run() starts the program with its main window: the program's folder (the one
// given, else the Program/Folder setting, else the executable's folder), the database and the
// workgroup account of that installation's settings, the error reporter of start-up.
class Program {
public:
    // argc stays the application's for its whole life, as QApplication requires.
    Program(const QString &name, const App::Words &summary, int &argc, char **argv);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The exit status when the command line ended the program (after --help, --version or a wrong
    // option); nothing else was made then.
    std::optional<int> stop() const { return m_stop; }

    App::ProgramState &state() { return *m_state; }
    App::MessageBoxInterface &box() { return *m_box; }

    // Starts the program with `window` as its main window and runs it until it ends; the exit
    // status (1 when start-up found nothing to work on, having said why).
    int run(App::MainWindowInterface &window);

private:
    QString m_folder; // given with --folder; empty when none
    std::optional<int> m_stop;
    std::unique_ptr<QApplication> m_application;
    std::optional<App::ProgramState> m_state;
    std::optional<App::QtMessageBox> m_box;
};

} // namespace Programs
