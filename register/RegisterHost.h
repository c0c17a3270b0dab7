#pragma once

#include <QStringList>

#include <functional>

class QGroupBox;
class QWidget;

namespace Register {

class ChangesElsewhere;

// What the search frame and the selection window need of the register window.
class RegisterHost {
public:
    virtual ~RegisterHost() = default;
    // Reopens the register on the current applicant query, without reloading the lookup lists.
    virtual void openFormKerlan() = 0;
    // Sets the scroll bar's value; its change handler moves the register there.
    virtual void setScrollValue(int value) = 0;
    // Whether the register may move now: not while an applicant is being added, when a move would
    // put another applicant into the fields being typed.
    virtual bool canMove() const { return true; }
    // Unloads the window and shows it again, so that its full load runs (buttons back in their
    // initial state, lookup lists reloaded, the selection label following ViborFlag). The program
    // does not end.
    virtual void reloadWindow() = 0;
    virtual QWidget *window() = 0;
};

// The windows the register opens, as the program wires them; a member left empty opens nothing.
// Each opens its window over the parent given, modal or not as noted.
struct ChildWindows {
    std::function<void(RegisterHost &host, QWidget *parent)> openSelection; // frmVibor, modal
    std::function<void(QWidget *parent)> openExport;                        // frmBrows, modal
    std::function<void(QWidget *parent)> openWhatsNew;                      // frmNew, not modal
    std::function<void(QWidget *parent)> openAbout;                         // frmAbout, modal
    std::function<void(QWidget *parent)> openStatistics;                    // frmStat, modal
    std::function<void(QWidget *parent)> openPublish;                       // frmPublish, modal
    std::function<void(QWidget *parent)> openSettings;                      // frmNastr, modal
    // frmPrikazAll, modal: one order number for the applicants of the current register.
    std::function<void(RegisterHost &host, QWidget *parent)> openOrderAssignment;
    // Saves the applicants of the current register as a CSV file (asks where).
    std::function<void(QWidget *parent)> saveRegisterCsv;
    // "Журнал изменений…" (shownPosition 0) and "История…" of the applicant at the register's
    // position shownPosition, modal; it hears of other desks' changes through the quiet line's counts.
    std::function<void(RegisterHost &host, ChangesElsewhere &elsewhere, int shownPosition, QWidget *parent)>
        openChangeLog;
    // Fills the search frame "Поиск" (Frame1) with its controls and handlers.
    std::function<void(RegisterHost &host, QGroupBox *frame)> buildSearch;
    // The grid's further columns this installation keeps (read at each full load), and where a new
    // choice is kept; empty: none read, nothing kept.
    std::function<QStringList()> readGridColumns;
    std::function<void(const QStringList &columns)> storeGridColumns;
    // Ends the program at once (closing the window, "Выход"); empty: leave the event loop.
    std::function<void()> endProgram;
};

} // namespace Register
