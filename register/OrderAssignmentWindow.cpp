#include "register/OrderAssignmentWindow.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "register/RegisterHost.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace Register {

namespace {

QPushButton *button(QBoxLayout *row, QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

OrderAssignmentWindow::OrderAssignmentWindow(App::ProgramState &state, App::MessageBoxInterface &box,
                                             std::function<void()> onAssigned, QWidget *parent)
    : QDialog(parent), m_state(state), m_box(box), m_onAssigned(std::move(onAssigned))
{
    setObjectName(QStringLiteral("frmPrikazAll"));
    setWindowTitle(QStringLiteral("Номер приказа"));
    auto *root = new QVBoxLayout(this);

    auto *orderRow = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Номер приказа"), this);
    m_cboPrikaz = new QComboBox(this);
    m_cboPrikaz->setObjectName(QStringLiteral("cboPrikaz"));
    m_cboPrikaz->setAccessibleName(caption->text());
    caption->setBuddy(m_cboPrikaz);
    const App::LookupList &orders = m_state.lookups.lstPrikaz;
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
    QPushButton *all = button(buttons, this, "cmdAll", QStringLiteral("Отметить всех"));
    QPushButton *none = button(buttons, this, "cmdNone", QStringLiteral("Снять отметки"));
    buttons->addStretch(1);
    QPushButton *assignButton = button(buttons, this, "cmdAssign", QStringLiteral("Назначить"));
    QPushButton *close = button(buttons, this, "cmdClose", QStringLiteral("Закрыть"));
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
    connect(m_lstAbitur, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        m_assignment.setTicked(static_cast<std::size_t>(m_lstAbitur->row(item)), item->checkState() == Qt::Checked);
        showCount();
    });
    resize(640, 520);
}

void OrderAssignmentWindow::load()
{
    App::runGuarded([&] { m_assignment.load(m_state.cnBase, m_state.session.sqlAbitur); },
                    App::reportPlain(m_box, App::MsgIcon::Critical));
    showList();
}

void OrderAssignmentWindow::showList()
{
    m_filling = true;
    m_lstAbitur->clear();
    const App::LookupList &orders = m_state.lookups.lstPrikaz;
    for (const OrderAssignment::Applicant &a : m_assignment.applicants()) {
        QString order = QStringLiteral("без приказа");
        for (int i = 1; i <= orders.count; ++i)
            if (a.kodIdp && orders.kod[static_cast<std::size_t>(i)] == *a.kodIdp)
                order = QStringLiteral("приказ ") + orders.naim.value(i);
        auto *item = new QListWidgetItem(a.fullName + QStringLiteral(" — ") + order, m_lstAbitur);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(a.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    showCount();
}

std::optional<std::int16_t> OrderAssignmentWindow::chosenOrder() const
{
    if (m_cboPrikaz->currentIndex() < 0)
        return std::nullopt;
    return static_cast<std::int16_t>(m_cboPrikaz->currentData().toInt());
}

void OrderAssignmentWindow::showCount()
{
    const auto order = chosenOrder();
    m_lblCount->setText(QStringLiteral("Отмечено: %1 из %2; номер изменится у %3.")
                            .arg(m_assignment.tickedCount())
                            .arg(m_assignment.applicants().size())
                            .arg(order ? m_assignment.changeCount(*order) : 0));
}

void OrderAssignmentWindow::assign()
{
    const auto order = chosenOrder();
    if (!order) {
        m_box.tell(QStringLiteral("Выберите номер приказа."), App::MsgIcon::Information);
        return;
    }
    const QString number = m_cboPrikaz->currentText();
    const int count = m_assignment.changeCount(*order);
    if (count == 0) {
        m_box.tell(QStringLiteral("У отмеченных абитуриентов уже стоит приказ %1 (или никто не отмечен): менять нечего.")
                       .arg(number),
                   App::MsgIcon::Information);
        return;
    }
    if (m_box.show(QStringLiteral("Приказ %1 будет назначен абитуриентам: %2. Назначить?").arg(number).arg(count),
                   App::kTitle, App::MsgIcon::Question, App::MsgButtons::YesNoDefaultNo) != App::MsgAnswer::Yes)
        return;
    OrderAssignment::Result result;
    const bool done = App::runGuarded(
        [&] { result = m_assignment.assign(m_state.cnBase, *order); },
        [&](const Store::Error &error) {
            m_box.tell(QStringLiteral("Приказ не назначен никому: ") + App::plainErrorText(error), App::MsgIcon::Critical);
        });
    if (!done)
        return;
    if (!result.changedElsewhere.isEmpty()) {
        // Assigning again from the list as read could only be refused again: the list is read anew.
        const bool reread = App::runGuarded(
            [&] { m_assignment.reload(m_state.cnBase, m_state.session.sqlAbitur); },
            App::reportPlain(m_box, App::MsgIcon::Critical));
        showList();
        m_box.tell(QStringLiteral("Приказ не назначен никому: пока окно было открыто, на другом рабочем месте или в "
                                  "другом окне изменили или удалили абитуриентов:\n%1\n")
                           .arg(result.changedElsewhere.join(QLatin1Char('\n'))) +
                       (reread ? QStringLiteral("Список прочитан заново и показывает абитуриентов такими, как они "
                                                "сохранены сейчас; ваши отметки остались. Проверьте его и нажмите "
                                                "«Назначить» снова.")
                               : QStringLiteral("Откройте окно снова, чтобы увидеть их такими, как они сохранены, "
                                                "и повторите.")),
                   App::MsgIcon::Exclamation);
        return;
    }
    showList();
    m_box.tell(QStringLiteral("Приказ %1 назначен абитуриентам: %2.").arg(number).arg(result.changed),
               App::MsgIcon::Information);
    if (m_onAssigned)
        m_onAssigned();
}

void openOrderAssignmentWindow(App::ProgramState &state, App::MessageBoxInterface &box, RegisterHost &host,
                               QWidget *parent)
{
    OrderAssignmentWindow window(state, box, [&host] { host.openFormKerlan(); }, parent);
    window.load();
    window.exec();
}

} // namespace Register
