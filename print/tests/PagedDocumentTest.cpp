// The renderer on real devices, its output read back by poppler: the PDF writer, a printer
// writing PDF, and the print preview all show the pages the layout made.
#include "PdfText.h"
#include "print/PagedDocument.h"
#include "print/PdfFile.h"
#include "print/Preview.h"
#include "word/Application.h"
#include "word/tests/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using PrintTest::pdfPageCount;
using PrintTest::pdfPageLines;
using WordTest::runProcess;

namespace {

// The tests fill it by position, so a new field belongs at the end. size is in points; alignment
// is passed on as a number, where 2 sets the text at the right edge, as the margin test measures.
// keep ties the paragraph to the next one.
struct Para {
    QString text;
    double size = 12;
    bool bold = false;
    int alignment = 0;
    bool keep = false;
    std::vector<Word::TabStop> tabs = {};
};

// A document of the given paragraphs, each formatted as the export's blocks are.
class TestDocument {
public:
    explicit TestDocument(const std::vector<Para> &paragraphs, int orientation = 0)
        : m_app(m_viewer), m_doc(m_app.documents().add())
    {
        m_doc.setOrientation(orientation);
        Word::Selection &sel = m_doc.activeWindow().selection();
        for (const Para &p : paragraphs) {
            // Each paragraph is inserted first and then formatted through the selection; endOf()
            // moves the selection on, so the next paragraph's formatting does not reach back to
            // this one.
            sel.insertAfter(p.text);
            sel.insertParagraphAfter();
            sel.font().setSize(p.size);
            if (p.bold)
                sel.font().setBold(true);
            sel.paragraphFormat().setAlignment(p.alignment);
            if (p.keep)
                sel.paragraphFormat().setKeepWithNext(true);
            if (!p.tabs.empty())
                sel.paragraphFormat().setTabStops(p.tabs);
            sel.endOf();
        }
    }
    const Word::Content &content() const { return m_doc.content(); }

private:
    // Declaration order matters: m_app is built from m_viewer, and m_doc refers to a document
    // added through m_app. A reference from content() is therefore good only while this object
    // lives.
    WordTest::RecordingViewer m_viewer;
    Word::Application m_app;
    Word::Document &m_doc;
};

std::vector<Para> numberedLines(int count, int from = 1)
{
    std::vector<Para> lines;
    for (int i = from; i < from + count; ++i)
        lines.push_back({QStringLiteral("%1. Абитуриентов Ёжик Щербакович          %2").arg(i).arg(200 + i % 50)});
    return lines;
}

// Empty lines are dropped and runs of spaces reduced to one, so that the result can be compared
// with the lines read back from a PDF.
std::vector<QStringList> layoutPageLines(const Print::PagedDocument &document)
{
    std::vector<QStringList> out;
    for (int page = 0; page < document.pageCount(); ++page) {
        QStringList lines;
        for (const QString &line : document.pageLines(page))
            if (!line.isEmpty())
                lines << line.simplified();
        out.push_back(lines);
    }
    return out;
}

// A word of a PDF's first page where poppler finds it, in points from the paper's top left corner.
struct PdfWord {
    double xMin, yMin, xMax, yMax;
    QString text;
};
// Runs pdftotext with -bbox, which prints each word with its box, up to page 1 and to standard
// output. The four captured numbers follow the order of PdfWord's fields. Output without a match
// gives an empty list.
std::vector<PdfWord> pdfWords(const QString &pdf)
{
    const WordTest::ProcessResult boxes =
        runProcess(QStringLiteral("pdftotext"),
                   {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto m = word.globalMatch(boxes.out); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        words.push_back({w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                         w.captured(4).toDouble(), w.captured(5)});
    }
    return words;
}

// A point is 1/72 inch and an inch 2.54 cm, so a centimetre is about 28.35 points and a 3 cm
// margin 85.04.
constexpr double kPointsPerCm = 72 / 2.54;

class PagedDocumentTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(PagedDocumentTest, shouldWriteAPdfOfThePagesWithTheirLinesInOrderAndEveryFontEmbedded)
{
    std::vector<Para> paragraphs{{QStringLiteral("Рейтинговый список"), 14, false, 1},
                                 {QStringLiteral("Экономический факультет"), 14, true, 1, true},
                                 {QStringLiteral("Специальность: 080105    Финансы и кредит"), 12, false, 0, true}};
    for (const Para &line : numberedLines(150))
        paragraphs.push_back(line);
    paragraphs.push_back({QStringLiteral("Ответственный секретарь"), 12, false, 2});
    const TestDocument source(paragraphs);
    const Print::PagedDocument document(source.content());
    ASSERT_GT(document.pageCount(), 2);

    const QString pdf = path(QStringLiteral("Список.pdf"));
    Print::savePdf(document, pdf, QStringLiteral("Рейтинговый список"));
    EXPECT_EQ(pdfPageCount(pdf), document.pageCount());
    const std::vector<QStringList> pages = pdfPageLines(pdf);
    EXPECT_EQ(pages, layoutPageLines(document));
    QStringList all;
    for (const QStringList &page : pages)
        all << page;
    // The 154 paragraphs are short enough to take one line each, so the line count must equal the
    // paragraph count, and the loop can then compare index by index.
    ASSERT_EQ(all.size(), static_cast<qsizetype>(paragraphs.size()));
    for (std::size_t i = 0; i < paragraphs.size(); ++i)
        EXPECT_EQ(all[static_cast<qsizetype>(i)], paragraphs[i].text.simplified()) << i;

    // Every font is embedded (pdffonts' "emb" column, the third from the end).
    const WordTest::ProcessResult fonts = runProcess(QStringLiteral("pdffonts"), {pdf});
    // pdffonts begins with a row of titles and a row of dashes, which mid(2) drops.
    const QStringList rows = fonts.out.split(QChar(u'\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.out.toStdString();
    for (const QString &row : rows) {
        const QStringList columns = row.split(QChar(u' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 5);
        EXPECT_EQ(columns[columns.size() - 3], QStringLiteral("yes")) << row.toStdString();
    }
    EXPECT_TRUE(fonts.out.contains(QStringLiteral("Bold"))) << fonts.out.toStdString();
}

TEST_F(PagedDocumentTest, shouldPrintThroughAPrinterThePagesThePdfAndThePreviewShow)
{
    const TestDocument source(numberedLines(130));
    const Print::PagedDocument document(source.content());
    const QString direct = path(QStringLiteral("direct.pdf"));
    Print::savePdf(document, direct, QStringLiteral("Приказ"));

    QPrinter printer(QPrinter::HighResolution);
    // Writing PDF lets QPrinter run without a real printer. The page range is left unset, so
    // print() puts out every page.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
    Print::preparePrinter(printer, document, QStringLiteral("Приказ"));
    ASSERT_TRUE(document.print(printer));
    EXPECT_EQ(pdfPageCount(printer.outputFileName()), document.pageCount());
    EXPECT_EQ(pdfPageLines(printer.outputFileName()), pdfPageLines(direct));

    // The real preview dialog, looked at once it is open and then closed.
    std::optional<int> previewPages;
    // Must be queued before show(), which blocks: the timer fires in the dialog's own event loop,
    // and reject() there is what lets show() return.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(w); dialog && dialog->isVisible()) {
                if (auto *widget = dialog->findChild<QPrintPreviewWidget *>())
                    previewPages = widget->pageCount();
                dialog->reject();
            }
    });
    Print::PreviewDialog(nullptr).show(document, QStringLiteral("Приказ"));
    EXPECT_EQ(previewPages, document.pageCount());
}

TEST_F(PagedDocumentTest, shouldTakeAHeadingAtAPageFootOverWithTheLineItHeads)
{
    // The 80 lines are meant to overflow the first page, so that its line count is the capacity of
    // a page. The temporary TestDocument lives until the whole statement ends, so its content
    // outlasts the layout made from it.
    const int perPage = Print::PagedDocument(TestDocument(numberedLines(80)).content()).pageLines(0).size();
    ASSERT_GT(perPage, 40);
    // If a page held 50 lines, 49 would be numbered and the heading would be the 50th, alone at
    // the foot. As it keeps with the next line it moves over, so page 0 is left with 49 lines and
    // page 1 opens with paragraphs[49].
    std::vector<Para> paragraphs = numberedLines(perPage - 1);
    paragraphs.push_back({QStringLiteral("Специальность: 080105    Финансы и кредит"), 12, false, 0, true});
    for (const Para &line : numberedLines(5, 1))
        paragraphs.push_back(line);
    const TestDocument source(paragraphs);
    const Print::PagedDocument document(source.content());
    ASSERT_EQ(document.pageCount(), 2);
    EXPECT_EQ(document.pageLines(0).size(), perPage - 1);
    EXPECT_EQ(document.pageLines(1).front(), paragraphs[static_cast<std::size_t>(perPage - 1)].text);

    const QString pdf = path(QStringLiteral("heading.pdf"));
    Print::savePdf(document, pdf, QStringLiteral("Приказ"));
    const std::vector<QStringList> pages = pdfPageLines(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[1].front().startsWith(QStringLiteral("Специальность"))) << pages[1].front().toStdString();
}

TEST_F(PagedDocumentTest, shouldPrintNoBlankPageAfterTheLastLine)
{
    const int perPage = Print::PagedDocument(TestDocument(numberedLines(80)).content()).pageLines(0).size();
    // A full page, then the document's empty paragraphs (its final mark and one more).
    std::vector<Para> paragraphs = numberedLines(perPage);
    // The empty paragraphs would need a second page; paginate() drops a closing page whose
    // paragraphs are all blank.
    paragraphs.push_back({QString()});
    const TestDocument source(paragraphs);
    const Print::PagedDocument document(source.content());
    EXPECT_EQ(document.pageCount(), 1);
    const QString pdf = path(QStringLiteral("full.pdf"));
    Print::savePdf(document, pdf, QStringLiteral("Список"));
    EXPECT_EQ(pdfPageCount(pdf), 1);
}

// Where poppler finds the words of the first page: the body sits at the section's margins
// (3 cm left, 1.5 cm right, 2 cm top of an A4 page) and a long paragraph wraps inside it.
TEST_F(PagedDocumentTest, shouldSetTheTextInsideTheSectionsMargins)
{
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("основание ");
    const TestDocument source({{QStringLiteral("Слева")}, {QStringLiteral("Справа"), 12, false, 2}, {longText}});
    const Print::PagedDocument document(source.content());
    const QString pdf = path(QStringLiteral("margins.pdf"));
    Print::savePdf(document, pdf, QStringLiteral("Поля"));
    const std::vector<PdfWord> words = pdfWords(pdf);
    double left = 1e9, right = 0, top = 1e9;
    QString rightmost;
    for (const PdfWord &w : words) {
        left = std::min(left, w.xMin);
        top = std::min(top, w.yMin);
        if (w.xMax > right) {
            right = w.xMax;
            rightmost = w.text;
        }
    }
    // Two single words and 40 repeated ones make 42, so the whole text is on the first page and
    // every word was matched.
    ASSERT_EQ(words.size(), 42u);
    constexpr double cm = kPointsPerCm;
    EXPECT_NEAR(left, 3 * cm, 1.0);
    // 595.28 points is the width of A4; less 1.5 cm (42.52 points), the right edge is at 552.76.
    // The right-aligned word is the one expected there, as wrapped lines end where the last whole
    // word fitted.
    EXPECT_NEAR(right, 595.28 - 1.5 * cm, 1.0);
    EXPECT_EQ(rightmost, QStringLiteral("Справа"));
    EXPECT_GT(top, 2 * cm);
    EXPECT_LT(top, 2 * cm + 6);
}

// A table set on a turned page: each number ends at its right-aligned stop (twips from the left
// margin), a name starts at its left stop, each line of a header broken in two alike, and the page
// is A4 on its side.
TEST_F(PagedDocumentTest, shouldSetColumnsOnTheirTabStopsOnATurnedPage)
{
    const std::vector<Word::TabStop> stops{
        {4000, Word::TabAlignment::Left}, {9000, Word::TabAlignment::Right}, {12000, Word::TabAlignment::Right}};
    // Three tabs in the heading's first line pass the stops at 4000 and 9000 and set its word at
    // 12000; the line after the break counts its tabs afresh, so its first tab goes to 4000 again.
    // The closing 1 turns the page.
    const TestDocument source({{QStringLiteral("\t\t\tСредний\v№\tФакультет\tИтого\tбалл"), 12, true, 0, false, stops},
                               {QStringLiteral("1\tЭкономический\t7\t214,5"), 12, false, 0, false, stops},
                               {QStringLiteral("2\tЮридический\t1234\t99,0"), 12, false, 0, false, stops}},
                              1);
    const Print::PagedDocument document(source.content());
    const QString pdf = path(QStringLiteral("table.pdf"));
    Print::savePdf(document, pdf, QStringLiteral("Статистика"));
    const WordTest::ProcessResult info = runProcess(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595"))))
        << info.out.toStdString();

    // 20 twips make a point, so the stops lie 200, 450 and 600 points past the margin of 85.04, at
    // 285.04, 535.04 and 685.04. The left stop is checked by where a word starts, the right ones
    // by where it ends.
    const double margin = 3 * kPointsPerCm;
    const auto at = [](int twips) { return twips / 20.0; };
    std::map<QString, PdfWord> byText;
    // emplace() keeps the first word of each text, and at() throws for a word that is missing,
    // which fails the test.
    for (const PdfWord &w : pdfWords(pdf))
        byText.emplace(w.text, w);
    for (const char *name : {"Экономический", "Юридический"})
        EXPECT_NEAR(byText.at(QString::fromUtf8(name)).xMin, margin + at(4000), 1.0) << name;
    for (const char *count : {"Итого", "7", "1234"})
        EXPECT_NEAR(byText.at(QString::fromUtf8(count)).xMax, margin + at(9000), 1.0) << count;
    for (const char *score : {"Средний", "балл", "214,5", "99,0"}) // each line of a broken one on its stops
        EXPECT_NEAR(byText.at(QString::fromUtf8(score)).xMax, margin + at(12000), 1.0) << score;
}

} // namespace
