// One document in the shape of an export (headers, bold centred heading, headings, numbered
// lines, a mixed-format paragraph, tabs, a CR LF break) read by LibreOffice: as text, as flat
// ODF for the formatting and the page, and as PDF for the page size and the bold face.

#include "TestSupport.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace WordTest;

namespace {

// Saves documents built through the automation model, has LibreOffice convert them, and compares
// the results with what the model holds or with literal values. readFlatOdf walks the flat ODF
// once: it gathers styles by name, then resolves paragraphs and spans against them, so it relies
// on the styles standing ahead of the body in the file. odfAlign and odfChar turn the expected
// numbers into the strings ODF uses, so that both sides compare as text. The plain text and the
// PDF are checked separately, the PDF through pdfinfo and pdffonts.
struct OdfStyle {
    QString align, size, weight, language;
    QStringList tabs; // each stop as "<type> <position>", the position in twips
};

// One body paragraph after its styles are resolved. addText appends to text and chars together, so
// chars has one entry per UTF-16 unit of text. An empty paragraph has no such entries, which
// leaves markStyle as the only place to see its formatting.
struct OdfParagraph {
    QString text;
    QString align;
    std::vector<std::pair<QString, QString>> chars; // size and weight of every character
    OdfStyle markStyle;                             // the paragraph style's own text properties
    QSet<QString> languages;                        // of its characters
};

// Reads the body paragraphs of a flat ODF text with the formatting of each character, resolved
// through the automatic styles LibreOffice writes for a .doc (paragraph style, then span style).
std::vector<OdfParagraph> readFlatOdf(const QString &path, QString &pageWidth, QString &pageHeight)
{
    QFile file(path);
    // An unreadable file gives no paragraphs and leaves the page strings as they were; the tests
    // assert the paragraph count before they index anything.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QHash<QString, OdfStyle> styles;
    // Set only between the start and end of a style:style element. Property elements met
    // elsewhere, such as those of a default style, find it empty and are ignored.
    QString styleName;
    std::vector<OdfParagraph> paragraphs;
    // The formatting in force at the reading position: the paragraph's style at the bottom, and
    // above it one merged entry for each open span.
    std::vector<OdfStyle> spanStack;
    bool inBody = false;
    bool inParagraph = false;
    // Text outside a paragraph, such as the line breaks between elements, is dropped. Inside one
    // the stack has at least the paragraph's entry, so back() is valid.
    auto addText = [&](const QString &text) {
        if (!inParagraph)
            return;
        for (QChar c : text) {
            paragraphs.back().text += c;
            paragraphs.back().chars.emplace_back(spanStack.back().size, spanStack.back().weight);
            paragraphs.back().languages.insert(spanStack.back().language);
        }
    };
    // atEnd() also turns true after a parse error, so a malformed file ends the loop with the
    // paragraphs found so far.
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.qualifiedName().toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.isStartElement()) {
            if (name == QLatin1String("style:style")) {
                styleName = attributes.value(QLatin1String("style:name")).toString();
            } else if (name == QLatin1String("style:paragraph-properties") && !styleName.isEmpty()) {
                styles[styleName].align = attributes.value(QLatin1String("fo:text-align")).toString();
            } else if (name == QLatin1String("style:tab-stop") && !styleName.isEmpty()) {
                // Positions are written in inches ("5.5556in"); a left stop names no type.
                const QString type = attributes.value(QLatin1String("style:type")).toString();
                // chopped(2) takes off the "in" unit. Four decimals of an inch are fine enough to
                // get the whole twip back by rounding: 5.5556 * 1440 = 8000.06 gives 8000, and
                // 9.9215 * 1440 = 14286.96 gives 14287.
                const double inches =
                    attributes.value(QLatin1String("style:position")).toString().chopped(2).toDouble();
                styles[styleName].tabs << (type.isEmpty() ? QStringLiteral("left") : type) + QLatin1Char(' ') +
                                              QString::number(qRound(inches * 1440));
            } else if (name == QLatin1String("style:text-properties") && !styleName.isEmpty()) {
                OdfStyle &style = styles[styleName];
                style.size = attributes.value(QLatin1String("fo:font-size")).toString();
                style.weight = attributes.value(QLatin1String("fo:font-weight")).toString();
                // Without this test a style that names no language would get "-", which is not
                // empty and would override the enclosing language when a span is merged.
                if (attributes.hasAttribute(QLatin1String("fo:language")))
                    style.language = attributes.value(QLatin1String("fo:language")).toString() + QLatin1Char('-') +
                                     attributes.value(QLatin1String("fo:country")).toString();
            } else if (name == QLatin1String("style:page-layout-properties") &&
                       attributes.hasAttribute(QLatin1String("fo:page-width"))) {
                // When several page layouts state a width, the last one read wins; a layout
                // without a width leaves the earlier values in place.
                pageWidth = attributes.value(QLatin1String("fo:page-width")).toString();
                pageHeight = attributes.value(QLatin1String("fo:page-height")).toString();
            } else if (name == QLatin1String("office:text")) {
                // Paragraphs of page headers and footers belong to the master styles, ahead of
                // this element, so they are not taken for body text.
                inBody = true;
            } else if (inBody && name == QLatin1String("text:p")) {
                // An unknown style name gives an empty style. Parent styles are not followed, so a
                // value counts only when it is on the named style itself.
                const OdfStyle style = styles.value(attributes.value(QLatin1String("text:style-name")).toString());
                paragraphs.push_back({QString(), style.align, {}, style, {}});
                inParagraph = true;
                spanStack = {style};
            } else if (inBody && name == QLatin1String("text:span")) {
                // A span starts from the formatting around it and overrides only what its own
                // style states. In a 12pt normal paragraph, a span whose style says just "bold"
                // comes out as 12pt bold.
                OdfStyle style = spanStack.empty() ? OdfStyle() : spanStack.back();
                const OdfStyle span = styles.value(attributes.value(QLatin1String("text:style-name")).toString());
                if (!span.size.isEmpty())
                    style.size = span.size;
                if (!span.weight.isEmpty())
                    style.weight = span.weight;
                if (!span.language.isEmpty())
                    style.language = span.language;
                spanStack.push_back(style);
            } else if (inBody && name == QLatin1String("text:s")) {
                // ODF collapses repeated spaces in text, so a run of them is written as this
                // element with a count; a missing count means one space.
                addText(QString(attributes.value(QLatin1String("text:c")).isEmpty()
                                    ? 1
                                    : attributes.value(QLatin1String("text:c")).toInt(),
                                u' '));
            } else if (inBody && name == QLatin1String("text:tab")) {
                addText(QStringLiteral("\t"));
            } else if (inBody && name == QLatin1String("text:line-break")) {
                // Word keeps a line break inside a paragraph as the vertical tab character, so the
                // same character is used here.
                addText(QStringLiteral("\v"));
            }
        } else if (xml.isEndElement()) {
            // Closing elements undo what their opening did. The size check on spans keeps the
            // paragraph's own entry at the bottom of the stack.
            if (name == QLatin1String("style:style"))
                styleName.clear();
            else if (inBody && name == QLatin1String("text:p"))
                inParagraph = false;
            else if (inBody && name == QLatin1String("text:span") && spanStack.size() > 1)
                spanStack.pop_back();
        } else if (xml.isCharacters() && inBody) {
            addText(xml.text().toString());
        }
    }
    return paragraphs;
}

// LibreOffice writes "start" and "end" rather than left and right; values other than 1 and 2 count
// as "start".
QString odfAlign(int alignment)
{
    return alignment == 1 ? QStringLiteral("center") : alignment == 2 ? QStringLiteral("end") : QStringLiteral("start");
}

// The pair is in the order of OdfParagraph::chars, size then weight. Dividing by 2.0 keeps half
// points: 28 gives "14pt" and 25 gives "12.5pt".
std::pair<QString, QString> odfChar(const ReadRun &run)
{
    return {QString::number(run.halfPoints / 2.0) + QLatin1String("pt"),
            run.bold ? QStringLiteral("bold") : QStringLiteral("normal")};
}

TEST(LibreOffice, readsTextFormattingAndPageOfAnExportLikeDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingViewer viewer;
    Word::Application app(viewer);
    Word::Document &doc = app.documents().add();
    doc.activate();
    Word::Selection &sel = app.activeWindow().selection();
    writeBlocks(sel,
                {
                    {{QStringLiteral("Ректору университета проф. Петрову П. П."), Mark}, 14, false, 2},
                    {{Mark, QStringLiteral("Приемная комиссия представляет к зачислению"), Mark}, 14, false, 0},
                    {{Mark, QStringLiteral("Факультет информатики"), Mark}, 14, true, 1},
                    {{Mark, QStringLiteral("Специальность: 230105    Программное обеспечение"), Mark}, 12, false, 0},
                    {{Mark, QStringLiteral("русское отделение"), Mark}, 12, false, 0},
                    {{Mark, QStringLiteral("1. Иванов Иван Иванович          87"), Mark}, 12, false, 0},
                    {{QStringLiteral("2. O'Brien John Smith          91"), Mark}, 12, false, 0},
                });
    // A paragraph of two runs: plain then bold.
    sel.insertAfter(QStringLiteral("Всего: "));
    sel.font().setSize(12);
    // Moves past the label, so that the size and the bold face set below fall on the "2" and not
    // on "Всего: ".
    sel.endOf();
    sel.insertAfter(QStringLiteral("2"));
    sel.insertParagraphAfter();
    sel.font().setSize(14);
    sel.font().setBold(true);
    // Alignment belongs to the paragraph, so it covers the 12-point label as well as the bold
    // number.
    sel.paragraphFormat().setAlignment(2);
    sel.endOf();
    writeBlocks(sel, {{{Mark, QStringLiteral("Ответственный секретарь\r\n"),
                        QStringLiteral("приемной комиссии\t\t\t\tСидорова А. В."), Mark},
                       12,
                       false,
                       0}});
    const QString path = dir.filePath(QStringLiteral("Result000106.doc"));
    doc.saveAs(path, 0);
    // The expectation comes from the model's own content, so the blocks above can be changed
    // without retyping it.
    const std::vector<ReadParagraph> expected = expectedParagraphs(doc.content());

    // The outputs land beside the document under its base name with the new extension. A failed
    // conversion is recorded but does not stop the test here; the ASSERT on opening the output
    // does that.
    auto convert = [&](const QString &filter) {
        const ProcessResult result = convertWithLibreOffice(path, filter, dir.path());
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    };

    // Text: one line per paragraph.
    convert(QStringLiteral("txt:Text"));
    QFile txt(dir.filePath(QStringLiteral("Result000106.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(txt.readAll()).remove(QChar(0xFEFF)).split(u'\n');
    QStringList expectedLines;
    for (const ReadParagraph &p : expected)
        expectedLines << QString::fromStdU16String(p.text);
    // The newline that ends the text makes split() return an extra empty string: "a\nb\n" gives
    // "a", "b" and "". Trailing empty lines are cut from both lists, while empty lines in the
    // middle are still compared.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    while (!expectedLines.isEmpty() && expectedLines.last().isEmpty())
        expectedLines.removeLast();
    EXPECT_EQ(lines, expectedLines);

    // Flat ODF: every paragraph's alignment and every character's size and weight; the page.
    convert(QStringLiteral("fodt"));
    QString pageWidth, pageHeight;
    const std::vector<OdfParagraph> odf =
        readFlatOdf(dir.filePath(QStringLiteral("Result000106.fodt")), pageWidth, pageHeight);
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(odf.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("paragraph " + std::to_string(i));
        EXPECT_EQ(odf[i].text, QString::fromStdU16String(expected[i].text));
        EXPECT_EQ(odf[i].align, odfAlign(expected[i].alignment));
        std::vector<std::pair<QString, QString>> chars;
        // The expected runs include the paragraph mark, which ODF does not store as a character,
        // so it is skipped. The two-run paragraph gives seven entries of 12pt normal for "Всего: "
        // and one of 14pt bold for "2".
        for (const ReadRun &run : expected[i].runs)
            for (char16_t c : run.text)
                if (c != u'\r')
                    chars.push_back(odfChar(run));
        EXPECT_EQ(odf[i].chars, chars);
        if (chars.empty()) {
            // The last run holds the paragraph mark, and in an empty paragraph its formatting
            // shows up only in the paragraph's style.
            EXPECT_EQ(std::make_pair(odf[i].markStyle.size, odf[i].markStyle.weight), odfChar(expected[i].runs.back()));
        }
        // The set must hold ru-RU alone: a single character with another language, or with none,
        // adds a second element. That covers the Latin names too.
        EXPECT_EQ(odf[i].languages, chars.empty() ? QSet<QString>() : QSet<QString>{QStringLiteral("ru-RU")});
        if (chars.empty()) {
            EXPECT_EQ(odf[i].markStyle.language, QStringLiteral("ru-RU"));
        }
    }
    EXPECT_EQ(pageWidth, QStringLiteral("8.2681in"));   // 210 mm
    EXPECT_EQ(pageHeight, QStringLiteral("11.6929in")); // 297 mm
    QFile fodt(dir.filePath(QStringLiteral("Result000106.fodt")));
    ASSERT_TRUE(fodt.open(QIODevice::ReadOnly));
    // This attribute stands where a style uses a font, while a font's declaration carries
    // style:name, so a font that is declared but unused would not match.
    EXPECT_TRUE(fodt.readAll().contains("style:font-name=\"Times New Roman\""));

    // PDF: an A4 page, and a bold face embedded for the bold text.
    convert(QStringLiteral("pdf"));
    const QString pdf = dir.filePath(QStringLiteral("Result000106.pdf"));
    EXPECT_TRUE(runProcess(QStringLiteral("pdfinfo"), {pdf}).out.contains(QStringLiteral("(A4)")));
    // Only the word "Bold" is looked for, since the name of the face depends on the fonts
    // LibreOffice finds on the machine.
    EXPECT_TRUE(runProcess(QStringLiteral("pdffonts"), {pdf}).out.contains(QStringLiteral("Bold")));
}

// A table on tab stops on a turned page, as LibreOffice lays it out: every paragraph's stops with
// their kind and place (to within a twip of the inches it writes), the page turned in the flat
// ODF and in the PDF.
TEST(LibreOffice, readsTabStopsAndALandscapePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingViewer viewer;
    Word::Application app(viewer);
    Word::Document &doc = app.documents().add();
    // Here 1 means a turned page, so the width and height expected below are those of the first
    // test swapped.
    doc.setOrientation(1);
    Word::Selection &sel = doc.activeWindow().selection();
    const std::vector<Word::TabStop> columns{
        {7000, Word::TabAlignment::Left}, {10000, Word::TabAlignment::Centre}, {14287, Word::TabAlignment::Right}};
    // The stops set at the insertion point go to every paragraph split from its paragraph.
    sel.paragraphFormat().setTabStops(columns);
    sel.insertAfter(QStringLiteral("Факультет\tдневная\tзаочная\tВсего\rФилология\t12\t3\t15\r"));
    sel.endOf();
    // The text after the last \r is a third paragraph that took over the three stops as well; the
    // empty list clears them there, and the first two paragraphs keep theirs.
    sel.paragraphFormat().setTabStops({});
    sel.insertAfter(QStringLiteral("Без позиций\tтабуляции"));
    const QString path = dir.filePath(QStringLiteral("Result000107.doc"));
    doc.saveAs(path, 0);

    for (const QString &filter : {QStringLiteral("fodt"), QStringLiteral("pdf")}) {
        const ProcessResult result = convertWithLibreOffice(path, filter, dir.path());
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }
    QString pageWidth, pageHeight;
    const std::vector<OdfParagraph> odf =
        readFlatOdf(dir.filePath(QStringLiteral("Result000107.fodt")), pageWidth, pageHeight);
    ASSERT_EQ(odf.size(), 3u);
    // Spelled as readFlatOdf builds them, including the "left" it supplies for a stop without a
    // type.
    const QStringList stops{QStringLiteral("left 7000"), QStringLiteral("center 10000"), QStringLiteral("right 14287")};
    EXPECT_EQ(odf[0].text, QStringLiteral("Факультет\tдневная\tзаочная\tВсего"));
    EXPECT_EQ(odf[0].markStyle.tabs, stops);
    EXPECT_EQ(odf[1].markStyle.tabs, stops); // taken over from the paragraph it was split from
    EXPECT_EQ(odf[2].markStyle.tabs, QStringList());
    EXPECT_EQ(pageWidth, QStringLiteral("11.6929in"));
    EXPECT_EQ(pageHeight, QStringLiteral("8.2681in"));
    // pdfinfo prints points, width first: 11.6929 in * 72 = 841.89 and 8.2681 in * 72 = 595.30.
    EXPECT_TRUE(runProcess(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("Result000107.pdf"))})
                    .out.contains(QStringLiteral("841.89 x 595.3")));
}

} // namespace
