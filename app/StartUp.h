#pragma once

#include "app/MessageBox.h"
#include "settings/Account.h"
#include "settings/InstallationSettings.h"
#include "store/Connection.h"

#include <QString>

#include <ctime>
#include <functional>
#include <optional>

class QWidget;

namespace App {

struct ProgramState;
class Splash;

// What the start routine needs of the main window.
class MainWindowInterface {
public:
    virtual ~MainWindowInterface() = default;
    // The window's load handler; runs while the window is hidden.
    virtual void loadWindow() = 0;
    virtual QWidget *widget() = 0;
};

struct StartUpContext {
    ProgramState &state;
    MessageBoxInterface &box;
    // The workgroup account, read when the connection opens (a failure is reported like any other).
    std::function<Settings::Account()> account;
    // The program's folder as the platform reports it.
    QString programFolder;
    MainWindowInterface &mainWindow;
    // Lets the window system process pending messages; tests may watch the points where it runs.
    std::function<void()> processEvents;
    // Called with the splash right after it is shown (tests look at it).
    std::function<void(Splash &)> splashShown;
    // The clock that dates the day's safety copy; the system's when empty.
    std::function<std::time_t()> clock = {};
    // The server the register is on, when the settings name one; otherwise (or with no function)
    // the register is the program folder's database file.
    std::function<std::optional<Store::ServerLogin>()> server = {};
    // Where the program folder came from (a folder that is not there, or none set for an installed
    // program, is named with it).
    Settings::ProgramFolderChoice::Origin folderOrigin = Settings::ProgramFolderChoice::Origin::Given;
    QString folderSettingFile = {};
};

// The start routine: splash, starting values, the connection, then the main window, which
// becomes visible only after the splash has gone. Every step runs under one handler that reports
// its failure and resumes with the next step. Before the register opens, a restore cut short is
// completed and said so; a register another program holds is offered again («Повторить»).
// Returns whether the main window opened: after a failure that leaves no register to work on (no
// program folder, a register that did not open) the cause is told and no window opens, as none
// could do anything; the program then ends.
bool startUp(StartUpContext &context);

} // namespace App
