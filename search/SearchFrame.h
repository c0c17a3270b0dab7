#pragma once

#include "search/SurnameSearch.h"

#include <QObject>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Search {

// The controls of the main window's search frame "Поиск" and their handlers. Lives as a child of
// the frame it fills.
class SearchFrame : public QObject {
    Q_OBJECT
public:
    SearchFrame(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host,
                QGroupBox *frame);

    // Back to the start state (empty field, exact search), as a fresh load of the register
    // window has it.
    void restoreStartState();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SurnameSearch m_search;
    QLabel *m_label9;
    QLineEdit *m_txtFamilyF;
    QCheckBox *m_chkFind;
    QPushButton *m_cmdFind;
    QPushButton *m_cmdSbros;
};

// Fills the frame; the controls and their handlers live as long as the frame.
void buildSearchFrame(App::ProgramState &state, App::MessageBoxInterface &box, Register::RegisterHost &host,
                      QGroupBox *frame);

// After the register window was unloaded and loaded again: its search frame starts afresh.
void restoreSearchFrames(QWidget *window);

} // namespace Search
