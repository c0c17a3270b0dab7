#pragma once

class QApplication;

namespace App {

struct ProgramState;
class MessageBoxInterface;
class MainWindowInterface;

// What every program of the build sets up first: the settings' names and Russian translations.
void prepareApplication(QApplication &app);

// Starts the program with the given window as its main window: the program's folder, the database
// and the workgroup account of the installation's settings, the error reporter of start-up.
void startProgram(ProgramState &state, MessageBoxInterface &box, MainWindowInterface &window);

} // namespace App
