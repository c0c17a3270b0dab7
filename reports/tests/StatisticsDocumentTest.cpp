// The statistics document of a committee-sized register as LibreOffice prints it: every row on one
// line of a turned page, every number column ending at one place.

#include "ReportsFixture.h"
#include "reports/ReportDocuments.h"
#include "reports/ReportQueries.h"
#include "reports/StatisticsModel.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace ReportsTest;
using Reports::StatisticsModel;

namespace {

// Faculties and specialties with the long names a university's register holds, three forms of
// study and two of payment: ten columns.
const char *const kReference[] = {
    "DELETE FROM spec",
    "DELETE FROM facultet",
    "DELETE FROM otdel",
    "DELETE FROM formobuch",
    "DELETE FROM oplata",
    "INSERT INTO facultet (kod_fac, facultet) VALUES (1, 'Филологический факультет'), (2, 'Экономический факультет'),"
    " (3, 'Юридический факультет'), (4, 'Факультет математики и информатики'),"
    " (5, 'Факультет истории и международных отношений')",
    "INSERT INTO spec (kod_spec, name_spec, shifr_spec, kod_fac) VALUES"
    " (11, 'Русский язык и литература', '050301', 1), (12, 'Филология', '031001', 1), (13, 'Журналистика', '030601', "
    "1),"
    " (21, 'Финансы и кредит', '080105', 2), (22, 'Бухгалтерский учёт, анализ и аудит', '080109', 2),"
    " (23, 'Экономика и управление на предприятии', '080502', 2), (31, 'Юриспруденция', '030501', 3),"
    " (32, 'Правоохранительная деятельность', '030505', 3), (41, 'Математика', '010101', 4),"
    " (42, 'Программное обеспечение вычислительной техники', '230105', 4),"
    " (43, 'Прикладная математика и информатика', '010501', 4), (51, 'История', '030401', 5),"
    " (52, 'Международные отношения', '030701', 5)",
    "INSERT INTO otdel VALUES (1, 'русское'), (2, 'кыргызское')",
    "INSERT INTO formobuch VALUES (1, 'дневная'), (2, 'заочная'), (3, 'вечерняя')",
    "INSERT INTO oplata VALUES (1, 'бюджет'), (2, 'контракт')",
};

// Horizontal extent of a word in points, measured from the left edge of the page.
struct Word {
    double xMin, xMax;
    QString text;
};
struct Line {
    int page;
    double y;
    std::vector<Word> words;
    // Joins the words with single blanks, so the gaps between columns do not matter when a line is
    // compared with a table row.
    QString text() const
    {
        QStringList texts;
        for (const Word &w : words)
            texts << w.text;
        return texts.join(' ');
    }
};

// The lines of a PDF as pdftotext places its words, page by page and top to bottom.
std::vector<Line> pdfLines(const QString &pdf, const QString &bboxFile)
{
    // With -bbox, pdftotext writes an HTML file that gives each word with the corners of its box.
    const WordTest::ProcessResult result =
        WordTest::runProcess(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, bboxFile});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    QFile file(bboxFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(file.readAll());
    // Matches either the start of a page or a word. The groups are left edge, top, right edge and
    // text; the bottom edge is matched but not captured.
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    // The key of page and rounded top sorts the lines into reading order, whatever order the words
    // arrive in, and keeps lines at the same height on different pages apart.
    std::map<std::pair<int, long>, Line> lines;
    int page = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        // Words of one line share their top to within rounding.
        const double y = m.captured(2).toDouble();
        Line &line = lines[{page, std::lround(y)}];
        line.page = page;
        line.y = y;
        line.words.push_back({m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(4)});
    }
    std::vector<Line> out;
    for (auto &[key, line] : lines) {
        // Columns may be written out in another order than they stand on the page, so the words
        // are put from left to right here.
        std::sort(line.words.begin(), line.words.end(), [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
        out.push_back(line);
    }
    return out;
}

struct StatisticsDocumentTest : ::testing::Test, ReportsFixture {
    StatisticsDocumentTest() : ReportsFixture(0) {}
};

TEST_F(StatisticsDocumentTest, shouldPrintEveryRowOfFiveThousandApplicantsOnOneLineWithItsNumbersInColumns)
{
    // Must run before the applicants are inserted, since they refer to these codes; the array
    // itself empties the tables before it refills them.
    for (const char *sql : kReference)
        state.cnBase.execute(sql);
    // One transaction around the inserts, so that 5000 rows are not committed one by one.
    state.cnBase.execute("BEGIN");
    for (int i = 0; i < 5000; ++i) {
        static const int specs[] = {11, 12, 13, 21, 22, 23, 31, 32, 41, 42, 43, 51, 52};
        // 7 and 13 have no common factor, so any 13 consecutive applicants cover all 13
        // specialties.
        const int spec = specs[(i * 7) % 13];
        // The tens digit of the specialty is its faculty. For i = 4 the specialty is 13, the
        // faculty 1, otdel 1, form 2, payment 1 and the score 110 + 148 % 141 = 117. The differing
        // periods bring every form and payment into each specialty and otdel, so no count in the
        // table is empty; scores stay within 110 to 250.
        state.cnBase.execute("INSERT INTO abitur (kod_fac, kod_spec, family, name, otch, kod_otdel, kod_form, "
                             "kod_oplat, kod_idp, kol_bal)"
                             " VALUES (?, ?, 'Фамилия', 'Имя', 'Отчество', ?, ?, ?, 1, ?)",
                             {spec / 10, spec, 1 + i % 2, 1 + i / 3 % 3, 1 + i / 5 % 2, 110 + (i * 37) % 141});
    }
    state.cnBase.execute("COMMIT");
    StatisticsModel model;
    model.refresh(state.cnBase, Reports::scopeSource(Reports::Scope::Register, state.session.sqlAbitur));
    const QList<QStringList> rows = model.textRows();
    // The header, 5 faculties, 13 specialties, two otdel rows under each specialty (26) and the
    // total: 46 rows.
    ASSERT_EQ(rows.size(), 1 + 5 + 13 + 26 + 1);
    ASSERT_EQ(rows[0].size(), 10);
    // Starts with the header's entry, because textRows() includes the header and rows() does not;
    // without it each flag would apply to the row above its own.
    QList<bool> bold{true};
    for (const StatisticsModel::Row &row : model.rows())
        bold << (row.level == StatisticsModel::Level::Facultet || row.level == StatisticsModel::Level::Total);
    const QString doc =
        Reports::saveStatisticsDocument(QStringLiteral("Подсчитаны все абитуриенты списка: 5000."), rows, bold,
                                        state.programFolder, Export::NameStyle::ByContents, viewer, 1)
            .path;
    ASSERT_FALSE(doc.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const WordTest::ProcessResult converted = WordTest::convertWithLibreOffice(doc, QStringLiteral("pdf"), dir.path());
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    // completeBaseName drops only the last extension, so a dot elsewhere in the document's name
    // does not break the match with the converted file.
    const QString pdf = dir.filePath(QFileInfo(doc).completeBaseName() + QStringLiteral(".pdf"));
    // The size of an A4 page in points, with the long side horizontal.
    EXPECT_TRUE(WordTest::runProcess(QStringLiteral("pdfinfo"), {pdf}).out.contains(QStringLiteral("841.89 x 595.3")));

    // The heading, the scope, the header's lines, then one line per row and nothing else.
    const std::vector<Line> lines = pdfLines(pdf, dir.filePath(QStringLiteral("words.html")));
    // The header is expected on two lines when more than one of its headings contains a blank,
    // otherwise on one.
    const auto headerLines = static_cast<std::size_t>(
        std::count_if(rows[0].begin(), rows[0].end(), [](const QString &h) { return h.contains(' '); }) > 1 ? 2 : 1);
    // With a two-line header this is 2 + 2 + 45 = 49; a single row wrapped onto a second line
    // would already break it.
    ASSERT_EQ(lines.size(), 2 + headerLines + static_cast<std::size_t>(rows.size() - 1));
    EXPECT_EQ(lines[0].text(), QStringLiteral("Статистика приёма"));
    EXPECT_EQ(lines[1].text(), QStringLiteral("Подсчитаны все абитуриенты списка: 5000."));
    std::vector<std::vector<double>> rightEdges(9); // of each number column, row by row
    for (qsizetype r = 1; r < rows.size(); ++r) {
        // Skips the two lines of text and the header: with a two-line header, rows[1] is lines[4].
        const Line &line = lines[2 + headerLines + static_cast<std::size_t>(r - 1)];
        SCOPED_TRACE(rows[r].join(QStringLiteral(" | ")).toStdString());
        ASSERT_EQ(line.text(), rows[r].join(' ').simplified());
        // Every cell of a row with applicants is filled: the last nine words are its numbers.
        ASSERT_GE(line.words.size(), 10u);
        // Counted from the end, because the name takes a varying number of words. After a name of
        // five words the line has 14, and its first number is words[5].
        for (std::size_t k = 0; k < 9; ++k)
            rightEdges[k].push_back(line.words[line.words.size() - 9 + k].xMax);
    }
    for (std::size_t k = 0; k < 9; ++k) {
        // Right edges are compared because left edges move with the number of digits. Half a point
        // of spread allows for rounding.
        const auto [least, most] = std::minmax_element(rightEdges[k].begin(), rightEdges[k].end());
        EXPECT_LT(*most - *least, 0.5) << "column " << k + 1;
        if (k > 0) {
            // Also requires the columns to follow one another from left to right; the first row is
            // enough, as the check above ties the others to it.
            EXPECT_GT(rightEdges[k].front(), rightEdges[k - 1].front());
        }
    }
    // The last column ends at the right margin (1.5 cm from the edge of a page 842 points wide).
    EXPECT_NEAR(rightEdges[8].front(), 841.89 - 850 / 20.0, 1.0);
}

} // namespace
