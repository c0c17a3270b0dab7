/*
 * Turns a word-processor document into measured lines, breaks them into pages and draws those
 * pages on a paint device. The constructor splits the text into paragraphs and segments, lays each
 * out to learn its line heights, and hands the heights to paginate(), whose page starts are
 * stored. The line layouts themselves are not kept: reading or painting a page repeats them
 * through the same layOut(), so the line numbers in the page starts hold only while both passes
 * lay out alike. Measures stay in twips until print() scales the painter to the device.
 */
#include "print/PagedDocument.h"

#include "word/Content.h"
#include "word/Word97Structures.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextCharFormat>

#include <algorithm>
#include <cstdint>

namespace Print {

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kTwipsPerPoint = 20;

Qt::Alignment alignmentOf(Word::Alignment alignment)
{
    switch (alignment) {
    case Word::Alignment::Centre:
        return Qt::AlignHCenter;
    case Word::Alignment::Right:
        return Qt::AlignRight;
    case Word::Alignment::Justify:
        return Qt::AlignJustify;
    case Word::Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

QList<QTextOption::Tab> tabsOf(const std::vector<Word::TabStop> &stops)
{
    QList<QTextOption::Tab> tabs;
    for (const Word::TabStop &stop : stops) {
        const QTextOption::TabType type = stop.alignment == Word::TabAlignment::Right    ? QTextOption::RightTab
                                          : stop.alignment == Word::TabAlignment::Centre ? QTextOption::CenterTab
                                                                                         : QTextOption::LeftTab;
        tabs.append(QTextOption::Tab(stop.position, type));
    }
    return tabs;
}

} // namespace

QFont PagedDocument::fontOf(const Word::CharFormat &format)
{
    // The documents are set in Times New Roman; Liberation Serif has its metrics where it is
    // missing (a Linux desk), so lines break where Word breaks them.
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    font.setStyleHint(QFont::Serif);
    // A pixel of the layout stands for one twip, so 24 half-points (12 points) become a pixel size
    // of 240.
    font.setPixelSize(format.halfPoints * 10); // half-points to twips
    font.setBold(format.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// Each pass takes the text from start up to the next paragraph mark; the mark itself stays out of
// the text but supplies the paragraph's font, alignment, tabs and keep-with-next. m_paragraphs and
// the local lines grow together, one entry each per paragraph, because the positions paginate()
// returns are used as indexes into both.
PagedDocument::PagedDocument(const Word::Content &content) : m_page(content.page)
{
    std::vector<ParagraphLines> lines;
    std::size_t start = 0;
    std::size_t run = 0;
    while (start < content.text.size()) {
        const std::size_t mark = content.findMark(start);
        const Word::CharFormat &markFormat = content.formatAt(mark);
        Paragraph paragraph;
        paragraph.font = fontOf(markFormat);
        // The paragraph's formats, from its start.
        QList<QTextLayout::FormatRange> formats;
        for (; run < content.runs.size() && content.runs[run].start < mark; ++run) {
            // Clips the run to the paragraph and counts from its start: with start 10, mark 20, a
            // run at 5 and the next at 15, from is 10 and to is 15, giving offset 0 and length 5.
            const std::size_t from = std::max(content.runs[run].start, start);
            const std::size_t to = run + 1 < content.runs.size() ? std::min(content.runs[run + 1].start, mark) : mark;
            QTextCharFormat format;
            format.setFont(fontOf(content.runs[run].format));
            formats.append({static_cast<int>(from - start), static_cast<int>(to - from), format});
            if (run + 1 < content.runs.size() && content.runs[run + 1].start > mark)
                break; // the run goes on in the next paragraph
        }
        // A line break (VT) starts a segment: a tab's stop is found within its own line.
        const QString text =
            QString(reinterpret_cast<const QChar *>(content.text.data() + start), static_cast<qsizetype>(mark - start));
        // The break character belongs to no segment: in a text of three characters with the break
        // in the middle, the segments are the first and the third. An empty text, or one ending in
        // a break, still yields an empty segment, which gives the paragraph a line of its height.
        for (qsizetype from = 0;;) {
            const qsizetype breakAt = text.indexOf(QChar(u'\v'), from);
            const qsizetype end = breakAt < 0 ? text.size() : breakAt;
            Segment segment{text.mid(from, end - from), {}};
            for (const QTextLayout::FormatRange &range : formats) {
                const qsizetype begin = std::max<qsizetype>(range.start, from);
                const qsizetype stop = std::min<qsizetype>(range.start + range.length, end);
                if (begin < stop)
                    segment.formats.append(
                        {static_cast<int>(begin - from), static_cast<int>(stop - begin), range.format});
            }
            paragraph.segments.push_back(std::move(segment));
            if (breakAt < 0)
                break;
            from = breakAt + 1;
        }
        paragraph.option.setAlignment(alignmentOf(markFormat.alignment));
        paragraph.option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        paragraph.option.setTabStopDistance(Word::Doc97::DefaultTabTwips);
        paragraph.option.setTabs(tabsOf(markFormat.tabStops));
        paragraph.option.setUseDesignMetrics(true);

        // Line breaks count as white space for trimmed(), so a paragraph of breaks alone is blank
        // too.
        ParagraphLines measured{{}, markFormat.keepWithNext, text.trimmed().isEmpty()};
        for (const Segment &segment : paragraph.segments) {
            QTextLayout layout;
            layOut(layout, paragraph, segment);
            for (int i = 0; i < layout.lineCount(); ++i)
                measured.heights.push_back(layout.lineAt(i).height());
        }
        lines.push_back(std::move(measured));
        m_paragraphs.push_back(std::move(paragraph));
        start = mark + 1;
    }
    m_pages = paginate(lines, m_page.bodyHeight());
}

void PagedDocument::layOut(QTextLayout &layout, const Paragraph &paragraph, const Segment &segment) const
{
    layout.setText(segment.text);
    layout.setFont(paragraph.font);
    layout.setTextOption(paragraph.option);
    layout.setFormats(segment.formats);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(m_page.bodyWidth());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

LinePosition PagedDocument::pageEnd(int page) const
{
    return page + 1 < pageCount() ? m_pages[static_cast<std::size_t>(page) + 1] : LinePosition{m_paragraphs.size(), 0};
}

void PagedDocument::forEachLine(int page,
                                const std::function<void(const QTextLine &, const QString &, double)> &visit) const
{
    const LinePosition from = m_pages[static_cast<std::size_t>(page)], to = pageEnd(page);
    double y = 0;
    for (std::size_t p = from.paragraph; LinePosition{p, 0} < to && p < m_paragraphs.size(); ++p) {
        const std::size_t first = p == from.paragraph ? from.line : 0;
        const std::size_t last = p == to.paragraph ? to.line : SIZE_MAX;
        std::size_t index = 0; // of the line within its paragraph
        for (const Segment &segment : m_paragraphs[p].segments) {
            QTextLayout layout;
            layOut(layout, m_paragraphs[p], segment);
            for (int i = 0; i < layout.lineCount() && index < last; ++i, ++index) {
                if (index < first)
                    continue;
                const QTextLine line = layout.lineAt(i);
                visit(line, segment.text, y);
                y += line.height();
            }
        }
    }
}

QStringList PagedDocument::pageLines(int page) const
{
    QStringList texts;
    if (page >= 0 && page < pageCount())
        forEachLine(page, [&texts](const QTextLine &line, const QString &text, double) {
            texts << text.mid(line.textStart(), line.textLength()).trimmed();
        });
    return texts;
}

void PagedDocument::paintPage(QPainter &painter, int page) const
{
    painter.setPen(Qt::black);
    forEachLine(page, [&painter](const QTextLine &line, const QString &, double y) {
        // draw() adds the line's own position in its layout, so that is taken off: a line at 552
        // in its layout that is to stand at 276 on the page gets an offset of -276.
        line.draw(&painter, QPointF(0, y - line.y()));
    });
}

QPageLayout PagedDocument::pageLayout() const
{
    const QSizeF paper(m_page.width / kTwipsPerPoint, m_page.height / kTwipsPerPoint);
    const QMarginsF margins(m_page.left / kTwipsPerPoint, m_page.top / kTwipsPerPoint, m_page.right / kTwipsPerPoint,
                            m_page.bottom / kTwipsPerPoint);
    const QPageSize size(paper, QPageSize::Point, QString(), QPageSize::FuzzyOrientationMatch);
    return QPageLayout(size, m_page.width > m_page.height ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Point);
}

bool PagedDocument::print(QPagedPaintDevice &device) const
{
    int first = 0, last = pageCount() - 1;
    // Only a QPrinter can carry a page range; other devices get every page. The range counts from
    // 1, with 0 for unset: 2 to 3 becomes first 1 and last 2, and an end past the document is cut
    // to its last page.
    if (const auto *printer = dynamic_cast<const QPrinter *>(&device);
        printer && printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = printer->fromPage() - 1;
        last = std::min(last, printer->toPage() > 0 ? printer->toPage() - 1 : last);
    }
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The painter starts at the corner of the device's paint rectangle; the body goes at the
    // document's own margins from the paper's corner.
    const QPageLayout layout = device.pageLayout();
    const int dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
    const QRectF paintRect = layout.paintRectPoints();
    // With a document margin of 1440 twips (72 points) and a device margin of 36 points, the shift
    // at 1200 dpi is 36 * 1200 / 72 = 600 device units.
    const QPointF origin((m_page.left / kTwipsPerPoint - paintRect.left()) * dpiX / 72.0,
                         (m_page.top / kTwipsPerPoint - paintRect.top()) * dpiY / 72.0);
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet.
        if (page > first)
            device.newPage();
        painter.save();
        // The origin is in device units, so the shift comes before the scale; save() and restore()
        // keep the two from piling up from page to page.
        painter.translate(origin);
        painter.scale(dpiX / kTwipsPerInch, dpiY / kTwipsPerInch);
        paintPage(painter, page);
        painter.restore();
    }
    return painter.end();
}

} // namespace Print
