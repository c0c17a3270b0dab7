#pragma once

#include "changes/ChangeLogForm.h"
#include "changes/ChangeLogModel.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Register {
class ChangesElsewhere;
class RegisterHost;
} // namespace Register

namespace Changes {

// The window "Журнал изменений": the log's entries newest first with the filters above them (the
// applicant's key, the clerk, a day), the fields of the entry picked below, and "Восстановить" for
// a delete. Its rules live in ChangeLogForm. It reads the log again whenever the register's quiet
// line hears of other desks' changes.
class ChangeLogWindow : public QDialog {
    Q_OBJECT
public:
    ChangeLogWindow(Store::Connection &connection, App::MessageBoxInterface &box, Register::ChangesElsewhere &elsewhere,
                    std::optional<std::int32_t> key, QWidget *parent = nullptr);

    ChangeLogForm &form() { return m_form; }

private:
    void showLogins();
    void showCount();
    void showPicked();
    int pickedRow() const;

    ChangeLogForm m_form;
    ChangeLogModel m_model;
    EntryFieldsModel m_fieldsModel;
    QLineEdit *m_txtKey = nullptr;
    QComboBox *m_cboLogin = nullptr;
    QCheckBox *m_chkDay = nullptr;
    QDateEdit *m_dtDay = nullptr;
    QTableView *m_grdLog = nullptr;
    QTableView *m_grdFields = nullptr;
    QLabel *m_lblCount = nullptr;
    QPushButton *m_cmdRestore = nullptr;
    std::int64_t m_pickedId = 0; // the entry picked, kept across a reading
};

// Opens the window modally over the register: the whole log, or the history of the applicant at
// the register's position shownPosition (0: none). A restore reopens the register on its query.
void openChangeLogWindow(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host,
                         Register::ChangesElsewhere &elsewhere, int shownPosition, QWidget *parent);

} // namespace Changes
