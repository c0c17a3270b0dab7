#pragma once

#include <compare>
#include <cstddef>
#include <vector>

namespace Print {

// A paragraph as the page breaking sees it: the heights of its lines as laid out, top to bottom
// (at least one), whether it keeps with the next paragraph, and whether it holds no text.
struct ParagraphLines {
    std::vector<double> heights;
    bool keepWithNext = false;
    bool blank = false;
};

// A line of a document: its paragraph and its line within that paragraph.
struct LinePosition {
    std::size_t paragraph = 0;
    std::size_t line = 0;
    auto operator<=>(const LinePosition &) const = default;
};

// Where each page of the document begins: page i holds the lines from pages[i] up to pages[i + 1]
// (the last page up to the end). The one place page breaks are decided, so that the preview, the
// printer and the PDF break alike. Lines fill a page of bodyHeight as far as they fit (a line
// taller than a page still gets one of its own), and then:
// - a paragraph is not split so that one line of it stands alone at the foot or at the top of a
//   page (widow and orphan control, as the documents' settings ask): its page break moves up;
// - a page does not end with a paragraph that keeps with the next one (a heading): the run of
//   such paragraphs before the break moves to the next page with it, unless the run began the
//   page itself;
// - a document that ends with empty paragraphs past the last text has no page of empty lines
//   after it.
// An empty document still has one page.
std::vector<LinePosition> paginate(const std::vector<ParagraphLines> &paragraphs, double bodyHeight);

} // namespace Print
