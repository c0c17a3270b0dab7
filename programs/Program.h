#pragma once

class QApplication;

namespace App {
struct ProgramState;
class MessageBoxInterface;
class MainWindowInterface;
} // namespace App

namespace Programs {

// What every program of the build sets up first: the settings' names and Russian translations.
void prepareApplication(QApplication &app);

// Starts the program with the given window as its main window: the program's folder, the database
// and the workgroup account of the installation's settings, the error reporter of start-up.
void startProgram(App::ProgramState &state, App::MessageBoxInterface &box, App::MainWindowInterface &window);

} // namespace Programs
