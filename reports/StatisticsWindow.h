#pragma once

#include "reports/StatisticsForm.h"

#include <QDialog>
#include <QMargins>
#include <QSize>
#include <QStringList>

#include <memory>

class QBarSet;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace Print {
class Preview;
} // namespace Print

namespace Reports {

// The statistics window frmStat ("Статистика"): what is counted, the table and the bar chart of
// the one statistics model side by side, the ranked list of a chosen specialty, and the buttons
// that save, preview and print them. The window only binds widgets to StatisticsForm.
class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    StatisticsWindow(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                     Export::SeedSource seed, StatisticsForm::FilePrompt prompt, QWidget *parent = nullptr);
    ~StatisticsWindow() override;

    StatisticsForm &form() { return *m_form; }
    // Counts for the first time (the form starts on the selection when the register shows one).
    void load();
    // The bar set the chart shows (its first bar at the bottom), for tests that compare it with
    // the table.
    QBarSet *bars() const { return m_bars; }
    // The bars' whole names, in the bar set's order (the chart's categories may be shortened).
    const QStringList &barNames() const { return m_barNames; }
    // The smallest the window's contents are laid out at; a smaller window scrolls them.
    static constexpr QSize kContentMinimum{960, 600};
    // The frame a window manager puts around the window, kept clear of the screen's edges.
    static constexpr QMargins kFrame{8, 32, 8, 8};
    QChart *chart() const;

private:
    void buildControls();
    void showStatistics();
    void showChart();
    void fillRankedChoices();
    void rankedChoiceChanged();

    std::unique_ptr<Print::Preview> m_preview;
    StatisticsForm *m_form = nullptr;
    QLabel *m_lblScope = nullptr;
    QRadioButton *m_optAll = nullptr;
    QRadioButton *m_optVibor = nullptr;
    QComboBox *m_cboChart = nullptr;
    QTableView *m_grdStat = nullptr;
    QChartView *m_chtStat = nullptr;
    QBarSet *m_bars = nullptr;
    QStringList m_barNames;
    QComboBox *m_cboRankSpec = nullptr;
    QComboBox *m_cboRankForm = nullptr;
    QComboBox *m_cboRankOplat = nullptr;
    QTableView *m_grdRank = nullptr;
    bool m_filling = false; // the ranked choices are being refilled from code
};

// Opens the statistics window modally over `parent`, with the program's file prompt.
void openStatisticsWindow(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                          QWidget *parent);

} // namespace Reports
