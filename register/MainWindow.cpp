#include "register/MainWindow.h"

#include "app/Twips.h"

namespace Register {

MainWindow::MainWindow(App::ProgramState &state, App::MessageBoxInterface &box, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_box(box)
{
    setObjectName(QStringLiteral("frmKerlan"));
    setWindowTitle(QStringLiteral("Программа"));
    App::placeTwips(this, 1320, 1620, 9675, 6585);
}

void MainWindow::loadWindow()
{
    hide();
}

} // namespace Register
