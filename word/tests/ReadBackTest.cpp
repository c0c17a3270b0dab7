// Whole documents written through the automation model and read back by our own reader and by
// independent ones (antiword, catdoc, olefile).

#include "TestSupport.h"
#include "word/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace WordTest;

namespace {

// Writes documents of different shapes and sizes, saves them, and checks that several independent
// readers find the same content. A DocCase fills the selection and states what the file must show;
// the fixture's SetUp builds and saves the document and keeps the expected paragraphs. The tests
// then work from the file alone: our own reader compares text, formatting, page and layout,
// antiword and catdoc compare the words, and olefile compares the streams and class identifiers.
struct DocCase {
    const char *name;
    std::function<void(Word::Selection &)> write;
    // Lower bounds, so that a case meant to fill many formatting pages fails if it stops doing so.
    std::uint32_t minChpxPages = 1;
    std::uint32_t minPapxPages = 1;
    // Compared for equality, so false also demands that the file has no DIFAT sectors.
    bool needsDifat = false;
    int orientation = 0; // the page: 0 upright, 1 turned
};

// The last figure stays between 60 and 99: number 41 ends in 60 + 41 % 40 = 61.
QString applicantLine(int number, const QString &family)
{
    return QStringLiteral("%1. %2 Иван Петрович          %3").arg(number).arg(family).arg(60 + number % 40);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
// Values left out at the end of a case take the defaults of DocCase.
const DocCase cases[] = {
    {"Empty", [](Word::Selection &) {}},
    {"EachAlignmentAndSize",
     [](Word::Selection &sel) {
         for (int alignment : {0, 1, 2})
             for (double size : {12.0, 14.0})
                 writeBlocks(sel, {{{QStringLiteral("Выравнивание %1, размер %2").arg(alignment).arg(size), Mark},
                                    size,
                                    false,
                                    alignment}});
     }},
    {"BoldHeadingThenPlainLine",
     [](Word::Selection &sel) {
         writeBlocks(sel, {{{Mark, QStringLiteral("Факультет информатики"), Mark}, 14, true, 1},
                           {{Mark, QStringLiteral("1. Иванов Иван Иванович"), Mark}, 12, false, 0}});
     }},
    {"Tabs",
     [](Word::Selection &sel) {
         writeBlocks(sel, {{{QStringLiteral("приемной комиссии\t\t\t\tПетров П. П."), Mark}, 12, false, 0}});
     }},
    // A table on tab stops, on a turned page: the stops of each paragraph as it was given them,
    // and an empty cell (two tabs) between two numbers.
    {"TabStopsOnALandscapePage",
     [](Word::Selection &sel) {
         const std::vector<Word::TabStop> columns{
             {8000, Word::TabAlignment::Left}, {11000, Word::TabAlignment::Centre}, {14287, Word::TabAlignment::Right}};
         writeBlocks(sel, {{{QStringLiteral("Факультет\tдневная\t\tВсего"), Mark}, 12, true, 0}});
         sel.insertAfter(QStringLiteral("Филология\t12\t3\t15"));
         sel.insertParagraphAfter();
         // Reaches the selected "Филология" paragraph; the heading line written before it stays
         // without stops.
         sel.paragraphFormat().setTabStops(columns);
         sel.endOf();
         sel.insertAfter(QStringLiteral("Итого\t\t\t15")); // into the final paragraph: it takes the stops too
         // Replaces the three stops taken over with a single one, so the file has to hold two
         // different lists.
         sel.paragraphFormat().setTabStops({{14287, Word::TabAlignment::Right}});
     },
     1, 1, false, 1},
    {"CyrillicAndLatin",
     [](Word::Selection &sel) {
         writeBlocks(sel, {{{QStringLiteral("Ёжиков Юрий Щукин — Smith O'Brien №5 «кавычки»"), Mark}, 12, false, 0}});
     }},
    {"CrLfInsideText",
     [](Word::Selection &sel) {
         writeBlocks(sel, {{{Mark, QStringLiteral("Ответственный секретарь\r\n"),
                             QStringLiteral("приемной комиссии\t\t\t\tСидорова А. В."), Mark},
                            12,
                            false,
                            0}});
     }},
    {"SeveralThousandCharacters",
     [](Word::Selection &sel) {
         QString text;
         // The limit is on the length of the text, not on i, and all of it goes into one paragraph
         // with one format.
         for (int i = 0; text.size() < 6000; ++i)
             text += QStringLiteral("слово%1 word%1 ").arg(i);
         writeBlocks(sel, {{{text, Mark}, 14, false, 2}});
     }},
    {"SeveralFormattingPages",
     [](Word::Selection &sel) {
         // Runs alternate between three character formats and paragraphs between three
         // alignments: many CHPX and PAPX pages.
         for (int i = 0; i < 1500; ++i)
             writeBlocks(
                 sel, {{{applicantLine(i, QStringLiteral("Кузнецов")), Mark}, i % 2 ? 12.0 : 14.0, i % 3 == 0, i % 3}});
     },
     10, 50},
    {"LargeEnoughForDifat",
     [](Word::Selection &sel) {
         // The compound file's header has room for 109 FAT sectors of 128 entries, which cover 109
         // * 128 * 512 = 7,143,424 bytes. These lines have 37 to 39 characters with their mark,
         // about 6.2 million bytes as 16-bit text, and 2700 PAPX pages add 1.4 million. A much
         // smaller count would no longer need the DIFAT.
         for (int i = 0; i < 80000; ++i)
             writeBlocks(sel, {{{applicantLine(i % 300 + 1, QStringLiteral("Смирнов")), Mark}, 12, false, 0}});
     },
     1, 2700, true},
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the object's
// raw bytes.
void PrintTo(const DocCase &docCase, std::ostream *out)
{
    *out << docCase.name;
}

class ReadBack : public ::testing::TestWithParam<DocCase> {
protected:
    // Runs anew for each test of each case. The application and its document end with this
    // function, so the tests see only the saved file and the copied expectation.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Word::Application app(m_viewer);
        Word::Document &doc = app.documents().add();
        doc.activate();
        doc.setOrientation(GetParam().orientation);
        GetParam().write(app.activeWindow().selection());
        m_path = m_dir.filePath(QStringLiteral("Result00042.doc"));
        doc.saveAs(m_path, 0);
        m_expected = expectedParagraphs(doc.content());
    }

    // The text of every paragraph, whitespace collapsed: what a text extractor must print.
    QString expectedWords() const
    {
        // The added space keeps the last word of one paragraph apart from the first of the next.
        // simplified() then turns tabs, breaks and runs of spaces into single spaces, as the tests
        // do with the tools' output.
        QString all;
        for (const ReadParagraph &p : m_expected)
            all += QString::fromStdU16String(p.text) + QLatin1Char(' ');
        return all.simplified();
    }

    QTemporaryDir m_dir;
    RecordingViewer m_viewer;
    QString m_path;
    std::vector<ReadParagraph> m_expected;
};

TEST_P(ReadBack, ownReaderFindsEveryParagraphWithItsFormatting)
{
    const ReadDocument doc = readDocument(readFile(m_path.toStdString()));
    ASSERT_EQ(doc.paragraphs.size(), m_expected.size());
    // Fatal at the first difference, since one fault could otherwise be reported for thousands of
    // paragraphs.
    for (std::size_t i = 0; i < m_expected.size(); ++i)
        ASSERT_EQ(doc.paragraphs[i], m_expected[i]) << "paragraph " << i;
    const bool landscape = GetParam().orientation == 1;
    // A4 in twips: 11906 is 210 mm and 16838 is 297 mm. The case counts orientation from 0, the
    // file from 1.
    EXPECT_EQ(doc.pageWidth, landscape ? 16838 : 11906);
    EXPECT_EQ(doc.pageHeight, landscape ? 11906 : 16838);
    EXPECT_EQ(doc.orientation, landscape ? 2 : 1);
    // Twips at about 567 to the centimetre: 3 cm left, 1.5 cm right, 2 cm top and bottom, the same
    // on a turned page.
    EXPECT_EQ(std::make_tuple(doc.marginLeft, doc.marginRight, doc.marginTop, doc.marginBottom),
              std::make_tuple(1701, 850, 1134, 1134));
    EXPECT_EQ(doc.firstFontName, u"Times New Roman");
    EXPECT_GE(doc.chpxPages, GetParam().minChpxPages);
    EXPECT_GE(doc.papxPages, GetParam().minPapxPages);
    EXPECT_EQ(doc.difatSectors > 0, GetParam().needsDifat);
}

TEST_P(ReadBack, antiwordPrintsTheText)
{
    // Width 0 turns off antiword's line wrapping, which could otherwise break the text inside a
    // paragraph.
    const ProcessResult result =
        runProcess(QStringLiteral("antiword"), {QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("-w"),
                                                QStringLiteral("0"), m_path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out.simplified(), expectedWords());
}

TEST_P(ReadBack, catdocPrintsTheText)
{
    const ProcessResult result = runProcess(
        QStringLiteral("catdoc"), {QStringLiteral("-d"), QStringLiteral("utf-8"), QStringLiteral("-w"), m_path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out.simplified(), expectedWords());
}

TEST_P(ReadBack, olefileFindsTheWordStreams)
{
    const ProcessResult result =
        runProcess(QStringLiteral(WORD_TEST_PYTHON), {QStringLiteral(WORD_TEST_SCRIPTS "/olefile_streams.py"), m_path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(result.out.toUtf8()).object();
    const QJsonObject sizes = info[QStringLiteral("streams")].toObject();
    const ReadDocument doc = readDocument(readFile(m_path.toStdString()));
    // Two readers must agree on the size. A stream the script does not report reads as 0, and one
    // our reader lacks makes at() throw; both fail the test.
    EXPECT_EQ(sizes[QStringLiteral("WordDocument")].toInteger(),
              static_cast<qint64>(doc.streams.at(u"WordDocument").size()));
    EXPECT_EQ(sizes[QStringLiteral("1Table")].toInteger(), static_cast<qint64>(doc.streams.at(u"1Table").size()));
    // The literal is split because C is a hexadecimal digit: written in one piece, the escape
    // would be read as \x01C.
    EXPECT_TRUE(sizes.contains(QStringLiteral("\x01"
                                              "CompObj")));
    EXPECT_EQ(info[QStringLiteral("rootClsid")].toString(), QStringLiteral("00020906-0000-0000-C000-000000000046"));
    EXPECT_EQ(info[QStringLiteral("wordClass")].toString(), QStringLiteral("Word.Document.8"));
}

INSTANTIATE_TEST_SUITE_P(Documents, ReadBack, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
