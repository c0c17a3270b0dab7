#pragma once

#include "app/ErrorReporter.h"
#include "app/StartUp.h"
#include "register/ChangesElsewhere.h"
#include "register/EditButtons.h"
#include "register/RegisterForm.h"
#include "register/RegisterHost.h"
#include "register/WindowGrowth.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTableView;
class QTabWidget;

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Shared {
class ChoiceList;
} // namespace Shared

namespace Register {

// The applicant register, frmKerlan: one applicant at a time with a record counter, a scroll bar
// and a grid of all applicants of the current query; adds, changes and deletes applicants.
//
// The window holds no rule: its controls show what its RegisterForm holds and pass the user's
// acts (typing, moving the scroll bar, picking an entry or a grid row, the buttons) to it.
class MainWindow : public QMainWindow, public App::MainWindowInterface, public RegisterHost {
    Q_OBJECT
public:
    MainWindow(App::ProgramState &state, App::MessageBoxInterface &box, ChildWindows children = {},
               QWidget *parent = nullptr);
    ~MainWindow() override;

    // App::MainWindowInterface: the full load (lookup lists, lists, register, grid).
    void loadWindow() override;
    QWidget *widget() override { return this; }

    // RegisterHost.
    void openFormKerlan() override;
    void setScrollValue(int value) override;
    bool canMove() const override { return m_form.controls().scroll; }
    void reloadWindow() override;
    QWidget *window() override { return this; }

    // The register's rules and state, which the window's controls show.
    RegisterForm &form() { return m_form; }
    const RegisterForm &form() const { return m_form; }
    const EditControls &editControls() const { return m_form.controls(); }
    // The quiet line's counts of other desks' changes (its timer polls it every second).
    ChangesElsewhere &changesElsewhere() { return m_elsewhere; }

    // The menu a right click on the grid's header opens: the further columns to show (ticked as
    // shown) and the key order. The caller owns it.
    QMenu *gridColumnsMenu();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    using Choice = RegisterForm::Choice;
    using Field = RegisterForm::Field;

    // Layout (MainWindowLayout.cpp).
    void buildControls();
    void buildMenus();
    // Keeps a control's place as laid out and how it takes the room a larger window gains.
    void grows(QWidget *w, Growth growth, bool inTab = false);
    // Places the controls for the client area's size.
    void placeForSize(QSize client);

    // Binding of the controls to the form (MainWindow.cpp).
    void bindForm();
    void showTexts();
    void showEntries(Choice c);
    void showChoice(Choice c, int position);
    void showControls(const EditControls &controls);
    // The button Enter presses when no button has the focus.
    QPushButton *defaultButton() const;
    void showGridRow(int row);
    void showOrder();
    void chooseFurtherColumns(const QStringList &columns);
    QLineEdit *field(Field f) const;
    Shared::ChoiceList *list(Choice c) const { return m_lists[static_cast<std::size_t>(c)]; }

    // Menus and child windows (MainWindow.cpp).
    void openSelection();
    void openChild(const std::function<void(QWidget *)> &hook);
    // Ends the program after asking about an open edit; false when the clerk chose to stay.
    bool endProgram();

    App::MessageBoxInterface &m_box;
    ChildWindows m_children;
    const QString &m_programFolder;
    App::FailureHandler m_report;
    RegisterForm m_form;

    QLineEdit *m_txtFamily = nullptr;
    QLineEdit *m_txtName = nullptr;
    QLineEdit *m_txtOtch = nullptr;
    QLineEdit *m_txtKolBal = nullptr;
    QTabWidget *m_tabData = nullptr;
    Shared::ChoiceList *m_cboFacultet = nullptr;
    Shared::ChoiceList *m_cboSpec = nullptr;
    Shared::ChoiceList *m_cboLang = nullptr;
    Shared::ChoiceList *m_cboForm = nullptr;
    Shared::ChoiceList *m_cboPlata = nullptr;
    Shared::ChoiceList *m_cboPrikaz = nullptr;
    std::array<Shared::ChoiceList *, RegisterForm::kChoices> m_lists{}; // in the form's Choice order
    QLabel *m_lblInfo = nullptr;
    // Other desks' changes: the quiet line in the status bar, asked for every second.
    ChangesElsewhere m_elsewhere;
    QLabel *m_lblElsewhere = nullptr;
    QLabel *m_lblVibor = nullptr;
    QScrollBar *m_hBase = nullptr;
    QPushButton *m_cmdAdd = nullptr;
    QPushButton *m_cmdUpdate = nullptr;
    QPushButton *m_cmdDel = nullptr;
    QPushButton *m_cmdChange = nullptr;
    QPushButton *m_cmdOk = nullptr;
    QPushButton *m_cmdPrint = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QTableView *m_dbBase = nullptr;

    struct Placed {
        QWidget *widget;
        QRect base;
        Growth growth;
        bool inTab; // a control of the tab's page: its row is the tab's
    };
    std::vector<Placed> m_placed;
    QSize m_layoutSize; // the client area as laid out: the window's default and smallest size

    bool m_showing = false;     // the controls are being set to what the form holds
    bool m_syncingGrid = false; // the grid's row is being set to follow the form
};

} // namespace Register
