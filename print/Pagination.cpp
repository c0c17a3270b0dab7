#include "print/Pagination.h"

#include <algorithm>

namespace Print {

namespace {

// The fewest lines of a split paragraph on either side of a page break.
constexpr std::size_t kLinesKeptTogether = 2;

class Lines {
public:
    explicit Lines(const std::vector<ParagraphLines> &paragraphs) : m_paragraphs(paragraphs) {}

    LinePosition end() const { return {m_paragraphs.size(), 0}; }
    double height(LinePosition at) const { return m_paragraphs[at.paragraph].heights[at.line]; }
    LinePosition next(LinePosition at) const
    {
        if (at.line + 1 < m_paragraphs[at.paragraph].heights.size())
            return {at.paragraph, at.line + 1};
        return {at.paragraph + 1, 0};
    }
    const ParagraphLines &operator[](std::size_t paragraph) const { return m_paragraphs[paragraph]; }

private:
    const std::vector<ParagraphLines> &m_paragraphs;
};

// The break before `at` moved up so that neither side of a split paragraph keeps a lone line.
LinePosition keepLinesTogether(const Lines &lines, LinePosition at)
{
    if (at.line == 0)
        return at;
    const std::size_t count = lines[at.paragraph].heights.size();
    LinePosition moved = at;
    if (count - moved.line < kLinesKeptTogether)
        moved.line = count >= kLinesKeptTogether ? count - kLinesKeptTogether : 0;
    if (moved.line < kLinesKeptTogether)
        moved.line = 0;
    return moved;
}

// The break before paragraph `at` moved up over the paragraphs before it that keep with the next.
LinePosition keepWithNext(const Lines &lines, LinePosition at)
{
    if (at.line != 0)
        return at;
    std::size_t first = at.paragraph;
    while (first > 0 && lines[first - 1].keepWithNext)
        --first;
    return {first, 0};
}

} // namespace

std::vector<LinePosition> paginate(const std::vector<ParagraphLines> &paragraphs, double bodyHeight)
{
    const Lines lines(paragraphs);
    std::vector<LinePosition> pages;
    LinePosition start;
    do {
        pages.push_back(start);
        LinePosition at = start;
        double filled = 0;
        while (at < lines.end() && (at == start || filled + lines.height(at) <= bodyHeight)) {
            filled += lines.height(at);
            at = lines.next(at);
        }
        if (at == lines.end())
            break;
        // Each rule may only move the break up within this page; one that would empty the page
        // gives way to the plain break.
        LinePosition brk = keepLinesTogether(lines, at);
        if (brk <= start)
            brk = at;
        const LinePosition kept = keepWithNext(lines, brk);
        if (kept > start)
            brk = kept;
        start = brk;
    } while (start < lines.end());

    const auto blankFrom = [&](LinePosition from) {
        return std::all_of(paragraphs.begin() + static_cast<std::ptrdiff_t>(from.paragraph), paragraphs.end(),
                           [](const ParagraphLines &p) { return p.blank; });
    };
    while (pages.size() > 1 && blankFrom(pages.back()))
        pages.pop_back();
    return pages;
}

} // namespace Print
