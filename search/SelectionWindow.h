#pragma once

#include "app/LookupList.h"
#include "search/SelectionForm.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Register {
class RegisterHost;
} // namespace Register
namespace Shared {
class ChoiceList;
} // namespace Shared

namespace Search {

// The selection window frmVibor "Выборка": a faculty (and one of its specialties), a form of
// study, a form of payment and an order number, each counted when its box is ticked. Its lists
// are filled from the lookup lists the register loaded; choosing a faculty loads the window's own
// specialty list. "OK" writes the applicant query and the selection flag; "Отмена", Escape and the
// title bar's close leave everything as it was.
class SelectionWindow : public QDialog {
    Q_OBJECT
public:
    SelectionWindow(App::ProgramState &state, App::MessageBoxInterface &box, QWidget *parent = nullptr);

    const SelectionForm &form() const { return m_form; }
    // The specialties of the faculty chosen here; the register's own list is not touched.
    const App::LookupList &specialties() const { return m_form.specialties(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct CriterionControls {
        QCheckBox *box;
        Shared::ChoiceList *list;
        const App::LookupList *lookup;
    };

    void buildControls();
    void load();
    void chooseFaculty(int p);
    void choose(Criterion c, int p);
    void clickOk();
    CriterionControls &controls(Criterion c) { return m_criteria[static_cast<std::size_t>(c)]; }

    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
    SelectionForm m_form;

    QCheckBox *m_chkFac = nullptr;
    Shared::ChoiceList *m_cboFacultet = nullptr;
    std::array<CriterionControls, 4> m_criteria{};
    QCheckBox *m_chkFull = nullptr;
    QPushButton *m_cmdOk = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};

// Runs the selection window modally over parent. After "OK" the register window is unloaded and
// shown again, so its full load runs on the new query and its search frame starts afresh;
// otherwise nothing changes.
void openSelection(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host,
                   QWidget *parent);

} // namespace Search
