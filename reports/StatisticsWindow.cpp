/*
 * Builds the statistics dialog and keeps its widgets in step with a StatisticsForm, which holds
 * the models and does the saving and previewing. load asks the form to refresh; its refreshed
 * signal leads to showStatistics, which sets the scope buttons, redraws the chart and refills the
 * ranked list's choices. User choices go the other way, through setScope and chooseRanked.
 * m_filling is raised while code changes those buttons and lists, so that their signals are not
 * taken for the user's. The form must exist before the controls, which bind to its models and
 * slots.
 */
#include "reports/StatisticsWindow.h"

#include "app/Captions.h"
#include "app/Twips.h"
#include "print/Preview.h"
#include "shared/Controls.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QToolTip>
#include <QValueAxis>

namespace Reports {

namespace {

// A list with its caption before it; the list's accessible name begins with the caption.
QComboBox *captionedList(QBoxLayout *row, QWidget *parent, const char *objectName, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    auto *list = new QComboBox(parent);
    // Object names are plain Latin-1 identifiers; the visible captions are passed as QString.
    list->setObjectName(QString::fromLatin1(objectName));
    list->setAccessibleName(caption);
    label->setBuddy(list);
    row->addWidget(label);
    row->addWidget(list, 1);
    return list;
}

// A read-only table where a click selects a whole row. The view does not take ownership of the
// model, so the model has to outlive its use here.
QTableView *table(QWidget *parent, const char *objectName, const QString &name, QAbstractItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(objectName));
    view->setAccessibleName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    return view;
}

} // namespace

StatisticsWindow::StatisticsWindow(App::ProgramState &state, App::MessageBoxInterface &box,
                                   Word::DocumentViewer &viewer, Export::SeedSource seed,
                                   StatisticsForm::FilePrompt prompt, QWidget *parent)
    : QDialog(parent), m_preview(std::make_unique<Print::PreviewDialog>(this))
{
    setObjectName(QStringLiteral("frmStat"));
    setWindowTitle(QStringLiteral("Статистика"));
    // The form is a child of the dialog and is deleted with it, while the preview belongs to
    // m_preview; the form gets a plain pointer to that one.
    m_form = new StatisticsForm(state, box, viewer, std::move(seed), std::move(prompt), this);
    m_form->setPreview(m_preview.get());
    buildControls();
    // Connected after buildControls, because showStatistics uses the widgets made there. No data
    // is read in this constructor; that waits for load.
    connect(m_form, &StatisticsForm::refreshed, this, &StatisticsWindow::showStatistics);
    connect(m_form, &StatisticsForm::rankedChanged, this, [this] { m_grdRank->resizeColumnsToContents(); });
}

// Defined here, where print/Preview.h is included, since the unique_ptr needs the complete type to
// delete the preview.
StatisticsWindow::~StatisticsWindow() = default;

QChart *StatisticsWindow::chart() const
{
    return m_chtStat->chart();
}

void StatisticsWindow::buildControls()
{
    // Everything scrolls inside the window: on a small screen (or a window made smaller) no part
    // of it, the buttons least, is out of reach.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrStat"));
    // The content grows with the window, and scroll bars appear once the window is smaller than
    // the content's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("statContent"));
    // Below this the table, the chart's names and the ranked list would be squeezed unreadable.
    content->setMinimumSize(kContentMinimum);
    scroll->setWidget(content);
    auto *root = new QVBoxLayout(content);

    auto *scopeRow = new QHBoxLayout;
    // Both buttons start unchecked; showStatistics checks the one that matches the form's scope.
    // They share a parent, so checking one clears the other.
    m_optAll = new QRadioButton(QStringLiteral("&Весь список"), this);
    m_optAll->setObjectName(QStringLiteral("optAll"));
    m_optAll->setAccessibleName(App::visibleCaption(m_optAll->text()));
    m_optVibor = new QRadioButton(QStringLiteral("&Текущая выборка"), this);
    m_optVibor->setObjectName(QStringLiteral("optVibor"));
    m_optVibor->setAccessibleName(App::visibleCaption(m_optVibor->text()));
    scopeRow->addWidget(m_optAll);
    scopeRow->addWidget(m_optVibor);
    m_lblScope = new QLabel(this);
    m_lblScope->setObjectName(QStringLiteral("lblScope"));
    scopeRow->addWidget(m_lblScope, 1);
    m_cboChart = captionedList(scopeRow, this, "cboChart", QStringLiteral("Диаграмма"));
    // The order matters: showChart takes index 1 to mean faculties. The items go in before the
    // signal is connected below, so adding them does not draw a chart.
    m_cboChart->addItems({QStringLiteral("По специальностям"), QStringLiteral("По факультетам")});
    // Adding the row to the content's layout also moves its widgets from the dialog to the
    // content, which makes them scroll with the rest.
    root->addLayout(scopeRow);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_grdStat = table(splitter, "grdStat", QStringLiteral("Статистика"), &m_form->statistics());
    m_chtStat = new QChartView(splitter);
    m_chtStat->setObjectName(QStringLiteral("chtStat"));
    m_chtStat->setAccessibleName(QStringLiteral("Диаграмма"));
    m_chtStat->setRenderHint(QPainter::Antialiasing);
    splitter->addWidget(m_grdStat);
    splitter->addWidget(m_chtStat);
    m_chtStat->setMinimumWidth(480);
    // Extra width is shared 3 to 2 between the table and the chart. The starting sizes add up to
    // 1260, a little under the window's preferred 1280.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({780, 480});
    root->addWidget(splitter, 3);

    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    QPushButton *save = Shared::rowButton(saveRow, this, "cmdSave", QStringLiteral("&Сохранить"));
    QPushButton *saveCsv = Shared::rowButton(saveRow, this, "cmdSaveCsv", QStringLiteral("Со&хранить CSV"));
    QPushButton *preview = Shared::rowButton(saveRow, this, "cmdPreview", QStringLiteral("&Просмотр и печать…"));
    QPushButton *pdf = Shared::rowButton(saveRow, this, "cmdPdf", QStringLiteral("Сох&ранить PDF"));
    root->addLayout(saveRow);

    auto *rank = new QGroupBox(QStringLiteral("Рейтинговый список"), this);
    rank->setObjectName(QStringLiteral("frRank"));
    auto *rankLayout = new QVBoxLayout(rank);
    auto *choiceRow = new QHBoxLayout;
    m_cboRankSpec = captionedList(choiceRow, rank, "cboRankSpec", QStringLiteral("Специальность"));
    m_cboRankForm = captionedList(choiceRow, rank, "cboRankForm", QStringLiteral("Форма обучения"));
    m_cboRankOplat = captionedList(choiceRow, rank, "cboRankOplat", QStringLiteral("Форма оплаты"));
    rankLayout->addLayout(choiceRow);
    // The table shows the form's ranked model directly, so a new choice needs no copying here,
    // only the column widths set anew on rankedChanged.
    m_grdRank = table(rank, "grdRank", QStringLiteral("Рейтинговый список"), &m_form->ranked());
    rankLayout->addWidget(m_grdRank);
    auto *rankButtons = new QHBoxLayout;
    rankButtons->addStretch(1);
    QPushButton *rankDoc = Shared::rowButton(rankButtons, rank, "cmdRankDoc", QStringLiteral("&Документ"));
    QPushButton *rankCsv = Shared::rowButton(rankButtons, rank, "cmdRankCsv", QStringLiteral("Сохранить сп&исок CSV"));
    QPushButton *rankPreview =
        Shared::rowButton(rankButtons, rank, "cmdRankPreview", QStringLiteral("Просмотр и п&ечать…"));
    QPushButton *rankPdf = Shared::rowButton(rankButtons, rank, "cmdRankPdf", QStringLiteral("Сохра&нить PDF"));
    QPushButton *close = Shared::rowButton(rankButtons, rank, "cmdClose", QStringLiteral("&Закрыть"));
    rankLayout->addLayout(rankButtons);
    root->addWidget(rank, 2);

    // A switch of scope makes both buttons emit toggled. Reacting only to the one turned on gives
    // a single setScope call for each switch.
    connect(m_optAll, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling)
            m_form->setScope(Scope::Register);
    });
    connect(m_optVibor, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling)
            m_form->setScope(Scope::Selection);
    });
    connect(m_cboChart, &QComboBox::currentIndexChanged, this, [this] { showChart(); });
    connect(save, &QPushButton::clicked, m_form, &StatisticsForm::saveDocument);
    connect(saveCsv, &QPushButton::clicked, m_form, &StatisticsForm::saveCsv);
    connect(rankDoc, &QPushButton::clicked, m_form, &StatisticsForm::saveRankedDocument);
    connect(rankCsv, &QPushButton::clicked, m_form, &StatisticsForm::saveRankedCsv);
    connect(preview, &QPushButton::clicked, m_form, &StatisticsForm::previewStatistics);
    connect(pdf, &QPushButton::clicked, m_form, &StatisticsForm::saveStatisticsPdf);
    connect(rankPreview, &QPushButton::clicked, m_form, &StatisticsForm::previewRanked);
    connect(rankPdf, &QPushButton::clicked, m_form, &StatisticsForm::saveRankedPdf);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // One handler serves the three lists, because a ranked choice is passed on as a whole. It
    // tests m_filling itself.
    for (QComboBox *list : {m_cboRankSpec, m_cboRankForm, m_cboRankOplat})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { rankedChoiceChanged(); });
    // 1280 x 800 where the screen has room for it, else what its free area holds.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without a parent the primary screen counts, and without any screen a plain 1280 by 800 area
    // stands in.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    setGeometry(App::fittedToScreen(QSize(1280, 800), available, kFrame));
}

void StatisticsWindow::load()
{
    m_form->refresh();
}

void StatisticsWindow::showStatistics()
{
    // Without the flag, setChecked would call setScope from inside the handling of a refresh.
    m_filling = true;
    m_optVibor->setEnabled(m_form->selectionAvailable());
    (m_form->scope() == Scope::Selection ? m_optVibor : m_optAll)->setChecked(true);
    m_filling = false;
    m_lblScope->setText(m_form->scopeText());
    // Widths follow the contents, so they are measured again after each refresh.
    m_grdStat->resizeColumnsToContents();
    showChart();
    fillRankedChoices();
}

// Draws the whole chart anew from the model, both after a refresh and when another chart is
// chosen. The new chart is complete before it replaces the old one.
void StatisticsWindow::showChart()
{
    const auto level =
        m_cboChart->currentIndex() == 1 ? StatisticsModel::Level::Facultet : StatisticsModel::Level::Spec;
    auto *chart = new QChart;
    chart->setTitle(level == StatisticsModel::Level::Spec ? QStringLiteral("Абитуриенты по специальностям")
                                                          : QStringLiteral("Абитуриенты по факультетам"));
    chart->legend()->hide();
    auto *series = new QHorizontalBarSeries(chart);
    m_bars = new QBarSet(QStringLiteral("Абитуриенты"), series);
    QStringList categories;
    int most = 0;
    // A horizontal chart draws its first category at the bottom: the groups go in from the last,
    // so the chart reads top to bottom in the table's order.
    const std::vector<StatisticsModel::Bar> bars = m_form->statistics().bars(level);
    // m_barNames, the bar set and the categories are filled in the same reversed order, so one
    // index means the same bar in all three. The hover handler depends on this.
    m_barNames.clear();
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar) {
        m_barNames << bar->label;
        *m_bars << bar->count;
        most = std::max(most, bar->count);
    }
    // Long names are shortened rather than left to the chart, which cuts every one of them to
    // "…" once the window is narrow; the bar under the pointer says its whole name.
    categories = chartLabels(m_barNames, kChartLabelLength);
    // The index counts bars within the set, so it picks the full name straight from m_barNames. An
    // index out of range gives an empty text rather than a failure.
    connect(m_bars, &QBarSet::hovered, this, [this](bool over, int index) {
        if (over)
            QToolTip::showText(QCursor::pos(), m_barNames.value(index), m_chtStat);
        else
            QToolTip::hideText();
    });
    // Series and axes have to be in the chart before attachAxis can join them, hence the
    // add-then-attach order here and below.
    series->append(m_bars);
    chart->addSeries(series);
    auto *names = new QBarCategoryAxis(chart);
    names->append(categories);
    chart->addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
    // Whole counts at round steps (1, 2 or 5 times a power of ten), about five of them, the axis
    // ending on a step: a count axis reading 0, 9, 19, 28, 38 says nothing a clerk can read off.
    const int step = countStep(most);
    auto *counts = new QValueAxis(chart);
    // The largest count is rounded up to a whole step: 38 with step 10 gives (38 + 9) / 10 = 4, so
    // the axis ends at 40. With no applicants the result would be 0, and the max makes the axis
    // run from 0 to 1.
    counts->setRange(0, std::max(1, (most + step - 1) / step) * step);
    // Dynamic ticks are placed at multiples of the interval counted from the anchor 0, instead of
    // a fixed number of ticks spread over the range.
    counts->setTickType(QValueAxis::TicksDynamic);
    counts->setTickAnchor(0);
    counts->setTickInterval(step);
    counts->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    // setChart hands the previous chart back to the caller, so it must be deleted here or each
    // redraw would leave one behind. By then m_bars already points into the new chart.
    QChart *old = m_chtStat->chart();
    m_chtStat->setChart(chart);
    delete old;
}

void StatisticsWindow::fillRankedChoices()
{
    // Each list keeps the entry it showed where the new entries still have it.
    const auto refill = [](QComboBox *list, const std::vector<StatisticsForm::ChoiceEntry> &entries) {
        // The code is remembered, not the position, since the entry may stand elsewhere in the new
        // list. It must be read before clear, which drops it. An entry that is gone gives way to
        // the first.
        const QVariant kept = list->currentData();
        list->clear();
        for (const StatisticsForm::ChoiceEntry &entry : entries)
            list->addItem(entry.label, entry.kod ? QVariant(*entry.kod) : QVariant());
        const int at = list->findData(kept);
        list->setCurrentIndex(at >= 0 ? at : 0);
    };
    const StatisticsForm::RankedChoices choices = m_form->rankedChoices();
    // Clearing and filling emit currentIndexChanged several times per list, with the lists half
    // old and half new. The flag mutes those signals, and one call at the end passes on the
    // finished choice.
    m_filling = true;
    refill(m_cboRankSpec, choices.specialties);
    refill(m_cboRankForm, choices.forms);
    refill(m_cboRankOplat, choices.payments);
    m_filling = false;
    rankedChoiceChanged();
}

void StatisticsWindow::rankedChoiceChanged()
{
    if (m_filling)
        return;
    // Without specialties there is nothing to rank, and the form is told so with an empty choice.
    if (m_cboRankSpec->count() == 0) {
        m_form->chooseRanked(std::nullopt);
        return;
    }
    // An entry added without a code holds an invalid QVariant and becomes an empty optional, which
    // keeps it distinct from a code of 0.
    const auto code = [](const QComboBox *list) {
        const QVariant kod = list->currentData();
        return kod.isValid() ? std::optional<int>(kod.toInt()) : std::nullopt;
    };
    m_form->chooseRanked(RankedChoice{m_cboRankSpec->currentData().toInt(), code(m_cboRankForm), code(m_cboRankOplat)});
}

void openStatisticsWindow(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                          QWidget *parent)
{
    // The window lives on the stack for as long as exec runs, so the references passed in need to
    // last only for this call.
    StatisticsWindow window(
        state, box, viewer, Export::clockSeed(),
        [parent](const QString &suggested) {
            // A cancelled file dialog returns an empty string, which is passed on unchanged.
            return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить CSV"), suggested,
                                                QStringLiteral("Таблица CSV (*.csv)"));
        },
        parent);
    // The data is loaded first, so the dialog opens with its table, chart and lists already
    // filled.
    window.load();
    window.exec();
}

} // namespace Reports
