#pragma once

#include "print/Pagination.h"
#include "word/PageSetup.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace Word {
struct CharFormat;
struct Content;
} // namespace Word

namespace Print {

// A document of the document layer laid out on its pages: the one renderer of the document model
// for the print preview, a printer and PDF. Each paragraph keeps its text, sizes, bold, alignment
// and tab stops (past its own stops, and without any, tabs fall on the document's default stops);
// lines wrap at words within the page's body, and paginate() decides the page
// breaks. The layout is made once, in twips and independently of any device, so every device
// shows the same lines on the same pages.
class PagedDocument {
public:
    // Lays the content out on its own page (the paper and margins its section gives).
    explicit PagedDocument(const Word::Content &content);

    const Word::PageSetup &pageSetup() const { return m_page; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // The text of each line of page `page` (from 0), top to bottom, as laid out.
    QStringList pageLines(int page) const;

    // The paper and margins as a device takes them.
    QPageLayout pageLayout() const;
    // Paints every page on the device, a new sheet for each; a printer asked for a range of
    // pages (from 1) gets the pages of the range. The device's page layout should be
    // pageLayout(): the body is placed at the document's margins from the paper's corner whatever
    // margins the device keeps. False when the device cannot be painted on.
    bool print(QPagedPaintDevice &device) const;

    // The font a character of the document is drawn in, its size in twips.
    static QFont fontOf(const Word::CharFormat &format);

private:
    // A paragraph's text up to a line break or its end, with its formats.
    struct Segment {
        QString text;
        QList<QTextLayout::FormatRange> formats;
    };
    struct Paragraph {
        std::vector<Segment> segments;
        QFont font; // of the paragraph mark: the height of an empty paragraph
        QTextOption option;
    };

    void layOut(QTextLayout &layout, const Paragraph &paragraph, const Segment &segment) const;
    void paintPage(QPainter &painter, int page) const;
    // Lays out the paragraphs of a page and visits its lines, top to bottom, each with its
    // segment's text and its top in the page's body.
    void forEachLine(int page, const std::function<void(const QTextLine &, const QString &, double)> &visit) const;
    LinePosition pageEnd(int page) const;

    Word::PageSetup m_page;
    std::vector<Paragraph> m_paragraphs;
    std::vector<LinePosition> m_pages;
};

} // namespace Print
