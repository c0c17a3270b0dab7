// The window itself: wiring of its handlers, the menus' child windows, closing and Enter.
#include "register/MainWindow.h"
#include "shared/TextTips.h"

#include "shared/ChoiceList.h"
#include "register/GridModel.h"

#include "app/ProgramState.h"
#include "app/Twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace Register {

MainWindow::MainWindow(App::ProgramState &state, App::MessageBoxInterface &box, ChildWindows children,
                       QWidget *parent)
    : QMainWindow(parent), m_state(state), m_box(box), m_children(std::move(children)),
      m_report(App::reportThroughMyError(state, box))
{
    setObjectName(QStringLiteral("frmKerlan"));
    setWindowTitle(QStringLiteral("Программа"));
    buildControls();
    buildMenus();
    // The client area has the register's size; the menu bar comes on top of it.
    App::placeTwips(this, 1320, 1620, 9675, 6585);
    resize(width(), height() + menuBar()->sizeHint().height());

    connect(m_hBase, &QScrollBar::valueChanged, this, &MainWindow::onScroll);
    connect(m_dbBase->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    onGridRowChanged(current.row());
            });
    connect(m_cboFacultet, &Shared::ChoiceList::chosen, this, &MainWindow::onFacultetChosen);
    for (int which = 1; which < static_cast<int>(m_choices.size()); ++which)
        connect(m_choices[static_cast<std::size_t>(which)].list, &Shared::ChoiceList::chosen, this,
                [this, which](int p) { onChoice(which, p); });

    connect(m_cmdAdd, &QPushButton::clicked, this, &MainWindow::clickAdd);
    connect(m_cmdUpdate, &QPushButton::clicked, this, &MainWindow::clickUpdate);
    connect(m_cmdDel, &QPushButton::clicked, this, &MainWindow::clickDelete);
    connect(m_cmdChange, &QPushButton::clicked, this, &MainWindow::clickChange);
    connect(m_cmdOk, &QPushButton::clicked, this, &MainWindow::clickOk);
    connect(m_cmdPrint, &QPushButton::clicked, this, [this] {
        openChild(m_children.openExport, QStringLiteral("frmBrows"), QStringLiteral("Экспорт"), true);
    });

    applyControls(EditStep::Loaded);
    if (m_children.buildSearch)
        m_children.buildSearch(*this, m_frame1);
    new Shared::TextTips(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::reloadWindow()
{
    hide();
    loadWindow();
    show();
}

void MainWindow::openSelection()
{
    const int loadsBefore = m_loads;
    if (m_children.openSelection)
        m_children.openSelection(*this, this);
    else
        openChild({}, QStringLiteral("frmVibor"), QStringLiteral("Выборка"), true);
    if (m_loads == loadsBefore)
        reloadOwnSpecialties();
}

void MainWindow::openChild(const std::function<void(QWidget *)> &hook, const QString &name, const QString &title,
                           bool modal)
{
    if (hook) {
        hook(this);
        return;
    }
    // The window that will live here: an empty one of the right kind until then.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (modal) {
        dialog->exec();
    } else {
        dialog->show();
    }
}

void MainWindow::endProgram()
{
    if (m_children.endProgram)
        m_children.endProgram();
    else
        QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The user's close control ends the program; a close from code (an unload) just closes.
    if (event->spontaneous())
        endProgram();
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // A main window has no default button of its own: Enter that no control took presses it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPushButton *target = m_controls.defaultButton == EditControls::Default::Add ? m_cmdAdd : m_cmdUpdate;
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()))
            target = focused;
        if (target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace Register
