#pragma once

#include "app/StartUp.h"

#include <QMainWindow>

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Register {

// The applicant register, frmKerlan.
class MainWindow : public QMainWindow, public App::MainWindowInterface {
    Q_OBJECT
public:
    MainWindow(App::ProgramState &state, App::MessageBoxInterface &box, QWidget *parent = nullptr);

    void loadWindow() override;
    QWidget *widget() override { return this; }

private:
    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
};

} // namespace Register
