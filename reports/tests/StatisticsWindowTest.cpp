// The statistics window with real widgets: what it says it counted, the chart beside the table,
// the ranked list of the chosen specialty, and the files "Сохранить" writes.

#include "ReportsFixture.h"
#include "print/tests/PdfText.h"
#include "print/tests/RecordingPreview.h"
#include "reports/StatisticsForm.h"
#include "reports/StatisticsWindow.h"

#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ReportsTest;
using Reports::StatisticsModel;

namespace {

struct StatisticsWindowTest : ::testing::Test, ReportsFixture {
    StatisticsWindowTest() : ReportsFixture(25) {}

    void open()
    {
        window = std::make_unique<Reports::StatisticsWindow>(
            state, box, viewer, [] { return 3u; },
            [this](const QString &suggested) {
                suggestedCsv = suggested;
                return csvAnswer;
            });
        window->load();
        window->show();
    }
    template <class T> T *child(const char *name) const { return window->findChild<T *>(QString::fromLatin1(name)); }
    QString scopeLabel() const { return child<QLabel>("lblScope")->text(); }
    // The table's specialty rows as (name, total), and the chart's bars the same way.
    std::vector<std::pair<QString, int>> tableSpecialties() const
    {
        const StatisticsModel &model = window->form().statistics();
        std::vector<std::pair<QString, int>> out;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.rows()[static_cast<std::size_t>(r)].level == StatisticsModel::Level::Spec)
                out.emplace_back(model.index(r, 0).data().toString().trimmed(),
                                 model.index(r, model.totalColumn()).data().toInt());
        return out;
    }
    // The bars by their whole names; the chart's categories are those names shortened.
    std::vector<std::pair<QString, int>> chartBars() const
    {
        QBarSet *set = window->bars();
        const auto *axis = window->chart()->axes(Qt::Vertical).value(0);
        const QStringList categories = axis ? axis->property("categories").toStringList() : QStringList();
        EXPECT_EQ(categories, Reports::chartLabels(window->barNames(), Reports::kChartLabelLength));
        // Read top to bottom, as the user reads it (a horizontal chart draws its first bar at the bottom).
        std::vector<std::pair<QString, int>> out;
        for (int i = set->count() - 1; i >= 0; --i)
            out.emplace_back(window->barNames().value(i), static_cast<int>(set->at(i)));
        return out;
    }

    std::unique_ptr<Reports::StatisticsWindow> window;
    PrintTest::RecordingPreview preview;
    QString csvAnswer;
    QString suggestedCsv;
};

TEST_F(StatisticsWindowTest, shouldSayWhetherItCountsTheWholeRegisterOrTheSelection)
{
    open();
    EXPECT_EQ(scopeLabel(), "Подсчитаны все абитуриенты списка: 25.");
    EXPECT_TRUE(child<QRadioButton>("optAll")->isChecked());
    // With the default query the selection is the whole register, so there is nothing to choose
    // between.
    EXPECT_FALSE(child<QRadioButton>("optVibor")->isEnabled());

    // A window opened over a real selection starts with that selection counted, here the 10 of 25
    // in faculty 2. The click then has to recount at once, without a further button.
    state.session.sqlAbitur = "select * from abitur where kod_fac=2 order by abitur.kod_id;";
    open();
    EXPECT_EQ(scopeLabel(), "Подсчитаны абитуриенты текущей выборки: 10.");
    EXPECT_TRUE(child<QRadioButton>("optVibor")->isChecked());
    child<QRadioButton>("optAll")->click();
    EXPECT_EQ(scopeLabel(), "Подсчитаны все абитуриенты списка: 25.");
    EXPECT_TRUE(box.shown().empty());
}

TEST_F(StatisticsWindowTest, shouldDrawTheChartFromTheTablesTotals)
{
    open();
    const auto table = tableSpecialties();
    // A fixed number guards the comparison below, which two empty lists would pass.
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(chartBars(), table);
    // Leaves a picture of the window in the temporary folder for a person to look at; no check
    // depends on it.
    window->grab().save(QDir::temp().filePath("kerlan-statistics.png"));
    // The count axis is marked in whole round steps and ends on one.
    const auto *counts = qobject_cast<QValueAxis *>(window->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(counts, nullptr);
    int most = 0;
    for (const auto &bar : table)
        most = std::max(most, bar.second);
    EXPECT_EQ(counts->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(counts->tickInterval(), Reports::countStep(most));
    // No remainder means the axis ends on a mark. A largest count of 11, for example, has the step
    // 5, so the end must be 15 or a later multiple.
    EXPECT_EQ(std::fmod(counts->max(), counts->tickInterval()), 0.0);
    EXPECT_GE(counts->max(), most);

    // The second entry switches the chart from specialties to faculties, and the bars must follow
    // without reloading the window.
    child<QComboBox>("cboChart")->setCurrentIndex(1);
    const StatisticsModel &model = window->form().statistics();
    std::vector<std::pair<QString, int>> faculties;
    for (const auto &row : model.rows())
        if (row.level == StatisticsModel::Level::Facultet)
            faculties.emplace_back(row.label, row.total);
    EXPECT_EQ(chartBars(), faculties);
}

// On any screen the window opens inside the free area, its frame too; what does not fit scrolls,
// and a specialty's long name is shortened on the chart (never to a bare "…").
TEST_F(StatisticsWindowTest, shouldOpenWithinTheScreenAndScrollWhatDoesNotFit)
{
    db.exec("UPDATE spec SET name_spec = 'Прикладная математика и информатика в экономике и управлении' "
            "WHERE kod_spec = 21");
    open();
    const QRect available = window->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window->geometry().marginsAdded(Reports::StatisticsWindow::kFrame)))
        << available.width() << "x" << available.height();
    auto *scroll = child<QScrollArea>("scrStat");
    ASSERT_NE(scroll, nullptr);
    QCoreApplication::processEvents();
    if (window->width() < Reports::StatisticsWindow::kContentMinimum.width()) {
        EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    }
    window->resize(640, 400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    // Scrolled to its end, the window shows its last button.
    auto *close = child<QPushButton>("cmdClose");
    scroll->ensureWidgetVisible(close);
    QCoreApplication::processEvents();
    EXPECT_TRUE(scroll->viewport()->rect().contains(close->mapTo(scroll->viewport(), close->rect().center())));

    const auto *axis = window->chart()->axes(Qt::Vertical).value(0);
    const QStringList categories = axis->property("categories").toStringList();
    EXPECT_TRUE(categories.contains("080105 Прикладная м…")) << categories.join(" | ").toStdString();
    EXPECT_TRUE(window->barNames().contains("080105 Прикладная математика и информатика в экономике и управлении"));
}

TEST_F(StatisticsWindowTest, shouldShowTheRankedListOfTheChosenSpecialty)
{
    open();
    auto *spec = child<QComboBox>("cboRankSpec");
    auto *ranked = child<QTableView>("grdRank");
    // The list is already filled for the first specialty before anything is picked. Column 0 holds
    // the place and column 1 the surname.
    ASSERT_EQ(spec->count(), 5);
    EXPECT_EQ(ranked->model()->rowCount(), 5); // specialty 11: applicants 1, 6, 11, 16, 21
    EXPECT_EQ(ranked->model()->index(0, 1).data().toString(), "Фамилия21");
    EXPECT_EQ(ranked->model()->index(4, 1).data().toString(), "Фамилия1");

    auto *form = child<QComboBox>("cboRankForm");
    form->setCurrentIndex(form->findText("заочная"));
    // Places are counted again within the filtered list: applicant 16 is first here, though 21
    // stands above in the full one.
    for (int r = 0; r < ranked->model()->rowCount(); ++r)
        EXPECT_EQ(ranked->model()->index(r, 0).data().toInt(), r + 1);
    EXPECT_EQ(ranked->model()->rowCount(), 2); // 6 and 16 study by correspondence
    EXPECT_EQ(ranked->model()->index(0, 1).data().toString(), "Фамилия16");
}

TEST_F(StatisticsWindowTest, shouldSaveTheTableAsADocumentAndAsCsv)
{
    open();
    child<QPushButton>("cmdSave")->click();
    ASSERT_EQ(viewer.opened.size(), 1);
    const std::vector<Para> paras = readParagraphs(viewer.opened[0]);
    const QList<QStringList> rows = window->form().statistics().textRows();
    // The heading, the scope, an empty line, then the rows: the last (the total) ends the document.
    ASSERT_EQ(paras.size(), static_cast<std::size_t>(rows.size()) + 3);
    EXPECT_EQ(paras[0], (Para{"Статистика приёма", 14, true, 1}));
    EXPECT_EQ(paras[1].text, "Подсчитаны все абитуриенты списка: 25.");
    // The header may give a column's words two lines: read column by column, they are its words.
    const QStringList headerLines = paras[3].text.split('\v');
    ASSERT_LE(headerLines.size(), 2);
    const QStringList lastLine = headerLines.last().split('\t');
    const QStringList firstLine = headerLines.size() == 2 ? headerLines[0].split('\t') : QStringList();
    ASSERT_EQ(lastLine.size(), rows[0].size());
    for (int c = 0; c < rows[0].size(); ++c)
        EXPECT_EQ((firstLine.value(c) + ' ' + lastLine[c]).trimmed(), rows[0][c]);
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_EQ(paras[static_cast<std::size_t>(i) + 3].text, rows[i].join('\t'));
    EXPECT_TRUE(paras[3].bold);                                         // the header
    EXPECT_TRUE(paras[4].bold);                                         // the first faculty
    EXPECT_FALSE(paras[5].bold);                                        // its first specialty
    EXPECT_TRUE(paras[static_cast<std::size_t>(rows.size()) + 2].bold); // the total

    // Every row on the same stops: one right-aligned stop per number column, the last at the
    // right margin.
    const WordTest::ReadDocument read = WordTest::readDocument(WordTest::readFile(viewer.opened[0].toStdString()));
    const int textWidth = read.pageWidth - read.marginLeft - read.marginRight;
    const auto &stops = read.paragraphs[3].tabStops;
    ASSERT_EQ(stops.size(), static_cast<std::size_t>(rows[0].size() - 1));
    EXPECT_EQ(stops.back().first, textWidth);
    for (std::size_t k = 0; k < stops.size(); ++k) {
        EXPECT_EQ(stops[k].second, 2) << "stop " << k; // right
        if (k > 0) {
            EXPECT_GT(stops[k].first, stops[k - 1].first);
        }
    }
    for (std::size_t p = 3; p < read.paragraphs.size(); ++p)
        EXPECT_EQ(read.paragraphs[p].tabStops, stops) << "paragraph " << p;

    QTemporaryDir dir;
    csvAnswer = dir.filePath("статистика.csv");
    child<QPushButton>("cmdSaveCsv")->click();
    EXPECT_EQ(suggestedCsv, QDir(state.programFolder).filePath("Статистика.csv"));
    QList<QStringList> expected{{"Подсчитаны все абитуриенты списка: 25."}};
    expected << rows;
    EXPECT_EQ(readCsvWithPython(csvAnswer), expected);

    // A cancelled prompt writes nothing and says nothing.
    csvAnswer.clear();
    child<QPushButton>("cmdSaveCsv")->click();
    EXPECT_TRUE(box.shown().empty());
}

// Each document previews and saves as PDF as "Сохранить" and "Документ" write it; the PDFs take
// free Result names beside the documents, never another file's.
TEST_F(StatisticsWindowTest, shouldPreviewAndSaveAsPdfTheTableAndTheRankedList)
{
    open();
    window->form().setPreview(&preview);
    const auto nonEmpty = [](const std::vector<Para> &paras) {
        QStringList texts;
        for (const Para &p : paras)
            if (!p.text.isEmpty())
                texts << p.text.simplified();
        return texts;
    };
    const auto previewed = [this] {
        QStringList lines;
        for (const QStringList &page : preview.pages)
            for (const QString &line : page)
                if (!line.isEmpty())
                    lines << line.simplified();
        return lines;
    };
    const auto pdfLines = [](const QString &pdf) {
        QStringList lines;
        for (const QStringList &page : PrintTest::pdfPageLines(pdf))
            lines << page;
        return lines;
    };

    child<QPushButton>("cmdSave")->click();
    child<QPushButton>("cmdRankDoc")->click();
    ASSERT_EQ(viewer.opened.size(), 2);
    const QStringList table = nonEmpty(readParagraphs(viewer.opened[0]));
    const QStringList ranked = nonEmpty(readParagraphs(viewer.opened[1]));

    child<QPushButton>("cmdPreview")->click();
    EXPECT_EQ(preview.titles.last(), "Статистика приёма");
    const QStringList tableLines = previewed(); // a long row may wrap
    EXPECT_EQ(tableLines.first(), table.first());
    EXPECT_GE(tableLines.size(), table.size());
    child<QPushButton>("cmdRankPreview")->click();
    EXPECT_EQ(preview.titles.last(), "Рейтинговый список");
    EXPECT_EQ(previewed(), ranked);

    child<QPushButton>("cmdPdf")->click();
    child<QPushButton>("cmdRankPdf")->click();
    // Named as their documents are, beside them.
    const QStringList pdfs = QDir(state.programFolder).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pdfs.size(), 2) << box.texts().join('\n').toStdString();
    for (const QString &pdf : pdfs)
        EXPECT_TRUE(QFileInfo::exists(QDir(state.programFolder).filePath(QFileInfo(pdf).completeBaseName() + ".doc")))
            << pdf.toStdString();
    ASSERT_EQ(box.shown().size(), 2u);
    QStringList tablePdf, rankedPdf;
    for (const QString &name : pdfs) {
        const QString path = QDir(state.programFolder).filePath(name);
        EXPECT_TRUE(box.texts().contains("Файл PDF сохранён: " + QDir::toNativeSeparators(path))) << name.toStdString();
        (pdfLines(path).first() == table.first() ? tablePdf : rankedPdf) = pdfLines(path);
    }
    EXPECT_EQ(tablePdf, tableLines);
    EXPECT_EQ(rankedPdf, ranked);
}

TEST_F(StatisticsWindowTest, shouldTellWhyACsvFileCannotBeWritten)
{
    open();
    // The folder in the path does not exist, so the file cannot be created whatever the user's
    // rights.
    csvAnswer = QDir(state.programFolder).filePath("нет папки/статистика.csv");
    child<QPushButton>("cmdSaveCsv")->click();
    // One message and no more: the reason from the CSV writer reaches the user under the program's
    // title.
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].title, "Kerlan");
    EXPECT_TRUE(box.shown()[0].text.startsWith("Не удалось создать файл")) << box.shown()[0].text.toStdString();
}

} // namespace
