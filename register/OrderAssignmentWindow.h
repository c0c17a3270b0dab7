#pragma once

#include "register/OrderAssignment.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Register {

// The window frmPrikazAll ("Номер приказа"): the applicants of the register's current query, each
// with a tick, the order number to give, and "Назначить", which says how many applicants will
// change and asks first. The rules live in OrderAssignment.
class OrderAssignmentWindow : public QDialog {
    Q_OBJECT
public:
    // onAssigned runs after numbers were stored (the register shows them again).
    OrderAssignmentWindow(App::ProgramState &state, App::MessageBoxInterface &box, std::function<void()> onAssigned,
                          QWidget *parent = nullptr);

    // Reads the applicants; a failure is told and leaves the list empty.
    void load();
    OrderAssignment &assignment() { return m_assignment; }
    // "Назначить".
    void assign();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showList();
    void showCount();
    std::optional<std::int16_t> chosenOrder() const;

    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
    std::function<void()> m_onAssigned;
    OrderAssignment m_assignment;
    QListWidget *m_lstAbitur = nullptr;
    QComboBox *m_cboPrikaz = nullptr;
    QLabel *m_lblCount = nullptr;
    bool m_filling = false;
};

class RegisterHost;

// Opens the window modally over the register; after numbers were given the register is reopened
// on its query, so it shows them.
void openOrderAssignmentWindow(App::ProgramState &state, App::MessageBoxInterface &box, RegisterHost &host,
                               QWidget *parent);

} // namespace Register
