/*
 * Builds the dialog and carries the user's actions to an OrderAssignment, which holds the
 * applicants and their ticks; the list widget is only a picture of it. Buttons change the
 * assignment and redraw the list, while a tick made in the list is passed back by its row number.
 * The caption with the counts is refreshed after either, and when another order is picked. The
 * constructor reads no applicants, so load has to be called before the window is shown.
 */
#include "register/OrderAssignmentWindow.h"

#include "app/Captions.h"
#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "register/RegisterHost.h"
#include "shared/Controls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace Register {

// The state and the message box are kept as references and must outlive the window.
OrderAssignmentWindow::OrderAssignmentWindow(App::ProgramState &state, App::MessageBoxInterface &box,
                                             std::function<void()> onAssigned, QWidget *parent)
    : QDialog(parent), m_state(state), m_box(box), m_onAssigned(std::move(onAssigned))
{
    setObjectName(QStringLiteral("frmPrikazAll"));
    setWindowTitle(QStringLiteral("Номер приказа"));
    auto *root = new QVBoxLayout(this);

    auto *orderRow = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Номер &приказа"), this);
    m_cboPrikaz = new QComboBox(this);
    m_cboPrikaz->setObjectName(QStringLiteral("cboPrikaz"));
    m_cboPrikaz->setAccessibleName(App::visibleCaption(caption->text()));
    caption->setBuddy(m_cboPrikaz);
    const App::LookupList &orders = m_state.lookups.lstPrikaz;
    // Combo row 0 is lookup entry 1, and the order's code travels as the item's data, so
    // chosenOrder needs no index arithmetic. The first item added becomes current by itself; the
    // combo's signal is connected further down, once the count label that showCount writes to
    // exists.
    for (int i = 1; i <= orders.count; ++i)
        m_cboPrikaz->addItem(orders.naim.value(i), static_cast<int>(orders.kod[static_cast<std::size_t>(i)]));
    orderRow->addWidget(caption);
    orderRow->addWidget(m_cboPrikaz, 1);
    root->addLayout(orderRow);

    m_lstAbitur = new QListWidget(this);
    m_lstAbitur->setObjectName(QStringLiteral("lstAbitur"));
    m_lstAbitur->setAccessibleName(QStringLiteral("Абитуриенты"));
    root->addWidget(m_lstAbitur, 1);
    m_lblCount = new QLabel(this);
    m_lblCount->setObjectName(QStringLiteral("lblCount"));
    root->addWidget(m_lblCount);

    auto *buttons = new QHBoxLayout;
    QPushButton *all = Shared::rowButton(buttons, this, "cmdAll", QStringLiteral("&Отметить всех"));
    QPushButton *none = Shared::rowButton(buttons, this, "cmdNone", QStringLiteral("Сн&ять отметки"));
    buttons->addStretch(1);
    QPushButton *assignButton = Shared::rowButton(buttons, this, "cmdAssign", QStringLiteral("&Назначить"));
    QPushButton *close = Shared::rowButton(buttons, this, "cmdClose", QStringLiteral("&Закрыть"));
    root->addLayout(buttons);

    connect(all, &QPushButton::clicked, this, [this] {
        m_assignment.tickAll(true);
        showList();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        m_assignment.tickAll(false);
        showList();
    });
    connect(assignButton, &QPushButton::clicked, this, &OrderAssignmentWindow::assign);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cboPrikaz, &QComboBox::currentIndexChanged, this, [this] { showCount(); });
    // Row n of the widget is applicant n of the assignment because showList adds them in that
    // order; sorting the widget would tick the wrong people.
    connect(m_lstAbitur, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        m_assignment.setTicked(static_cast<std::size_t>(m_lstAbitur->row(item)), item->checkState() == Qt::Checked);
        showCount();
    });
    resize(640, 520);
}

void OrderAssignmentWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button that has the focus, as Space does; elsewhere it presses nothing
    // (the window has no default button: Enter in the list must not assign an order).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()); focused && focused->isEnabled())
            focused->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OrderAssignmentWindow::load()
{
    // The list is drawn whether or not the reading succeeded: a failed one leaves the assignment's
    // earlier contents, none on a first load.
    App::runGuarded([&] { m_assignment.load(m_state.cnBase, m_state.session.sqlAbitur); },
                    App::reportPlain(m_box, App::MsgIcon::Critical));
    showList();
}

void OrderAssignmentWindow::showList()
{
    // Setting an item's flags or check state emits itemChanged. Without this guard setFlags would
    // report the new item as unchecked before its state is set, and the handler would clear the
    // applicant's tick just as it is about to be shown.
    m_filling = true;
    m_lstAbitur->clear();
    for (const OrderAssignment::Applicant &a : m_assignment.applicants()) {
        auto *item = new QListWidgetItem(OrderAssignment::lineOf(a, m_state.lookups.lstPrikaz), m_lstAbitur);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(a.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    // The guard has also held back the count during filling, so it is brought up to date once
    // here.
    showCount();
}

std::optional<std::int16_t> OrderAssignmentWindow::chosenOrder() const
{
    // With no orders in the list the data would convert to 0 and pass for a real code; nullopt
    // lets assignAsked say that none is chosen.
    if (m_cboPrikaz->currentIndex() < 0)
        return std::nullopt;
    return static_cast<std::int16_t>(m_cboPrikaz->currentData().toInt());
}

void OrderAssignmentWindow::showCount()
{
    m_lblCount->setText(m_assignment.countCaption(chosenOrder()));
}

void OrderAssignmentWindow::assign()
{
    // The list is redrawn through the callback, which also runs after a conflict when the list was
    // read again. The register's callback below runs only when numbers were stored, and the window
    // stays open for another order.
    if (!m_assignment.assignAsked(m_state.cnBase, m_box, chosenOrder(), m_cboPrikaz->currentText(),
                                  [this] { showList(); }))
        return;
    if (m_onAssigned)
        m_onAssigned();
}

void openOrderAssignmentWindow(App::ProgramState &state, App::MessageBoxInterface &box, RegisterHost &host,
                               QWidget *parent)
{
    OrderAssignmentWindow window(
        state, box, [&host] { host.openFormKerlan(); }, parent);
    // Reading comes before exec, so the window appears already filled; exec returns only when it
    // is closed, which keeps the captured host reference valid throughout.
    window.load();
    window.exec();
}

} // namespace Register
