#pragma once

#include "app/ErrorReporter.h"
#include "app/StartUp.h"
#include "register/EditButtons.h"
#include "register/RegisterHost.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTableView;
class QTabWidget;

namespace App {
struct LookupList;
struct ProgramState;
class MessageBoxInterface;
} // namespace App

namespace Shared {
class ChoiceList;
}

namespace Register {

class GridModel;

// The applicant register, frmKerlan: one applicant at a time with a record counter, a scroll bar
// and a grid of all applicants of the current query; adds, changes and deletes applicants.
//
// Setting the scroll bar's value or a list's selection from code runs that control's handler at
// once, nested in the routine that set it: the scroll bar's handler is what shows an applicant,
// the lists' handlers keep the current codes and run the faculty-to-specialty cascade.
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
    void reloadWindow() override;
    QWidget *window() override { return this; }

    const EditControls &editControls() const { return m_controls; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // One of the six choice lists with its column and lookup list.
    struct Choice {
        Shared::ChoiceList *list;
        const char *column;
        App::LookupList *lookup;
    };

    // Layout (MainWindowLayout.cpp).
    void buildControls();
    void buildMenus();

    // Register and navigation (MainWindowRegister.cpp). The two halves of a reopen, shared by
    // the full load and OpenFormKerlan; each step runs under the MyError handler.
    void reopenRegister();       // record sets and the scroll bar
    void showReopenedRegister(); // choices, counter, save button, grid
    void openAbitur();
    void openGrid();
    void loadTxt();
    void myMoveRecord();
    void showCounter();
    void setScrollRange();
    void onScroll(int value);
    void moveGrid(int position);
    void bindGrid();
    void gridVid();
    void onGridRowChanged(int row);
    void onFacultetChosen(int p);
    void onChoice(int which, int p);
    void reloadOwnSpecialties();
    App::FailureHandler moveFailure();

    // Editing (MainWindowEditing.cpp).
    void applyControls(EditStep step);
    void clickAdd();
    void clickUpdate();
    void clickChange();
    void clickOk();
    void clickDelete();
    void clearTxt();
    bool prepareSave(std::int16_t &score);
    bool storeApplicant(bool adding, std::int16_t score);
    void delRec();
    // The scroll bar's maximum becomes the register's count; the applicant at its value is shown.
    void showAtScrollValue();
    void requeryGridAt(int position);
    void myChangeFalse();

    // Menus and child windows (MainWindow.cpp).
    void openSelection();
    void openChild(const std::function<void(QWidget *)> &hook, const QString &name, const QString &title,
                   bool modal);
    void endProgram();

    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
    ChildWindows m_children;
    App::FailureHandler m_report;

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
    std::array<Choice, 6> m_choices{};
    QLabel *m_lblInfo = nullptr;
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
    GridModel *m_grid = nullptr;

    EditControls m_controls;
    bool m_syncingGrid = false; // the grid's row is being set to follow rsGrid
    int m_loads = 0;            // counts full loads, so a child window's reload can be told
    QString m_ownSqlSpec;       // the specialty query of this window's last faculty choice
};

} // namespace Register
