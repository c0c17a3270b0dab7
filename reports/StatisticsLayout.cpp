/*
 * Finds the page and letter size for the statistics table by trial. layOutStatistics goes through
 * a fixed list of page and size pairs, and for each one tryLayout measures the cells, sets tab
 * stops from the right margin leftwards and tells whether the first column still has room. The
 * first pair that fits ends the search; if none does, the last and smallest is returned all the
 * same. Widths depend on the letter size, so each attempt measures afresh.
 */
#include "reports/StatisticsLayout.h"

#include "word/TextWidth.h"

#include <algorithm>

namespace Reports {

namespace {

// The view points straight at the string's own UTF-16 units, so nothing is copied and it is used
// only while `text` is alive.
int widthOf(const QString &text, std::uint16_t halfPoints, bool bold)
{
    return Word::textWidth(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())),
        halfPoints, bold);
}

// A header on two lines: broken at the space that leaves the wider line narrowest.
QStringList twoLines(const QString &header, std::uint16_t halfPoints, bool bold)
{
    QStringList best{header};
    int bestWidth = widthOf(header, halfPoints, bold);
    // A header with a leading space ends the loop at once, as a break there would leave an empty
    // first line. On equal widths the earlier break stays, and a header without spaces comes back
    // as one line.
    for (qsizetype at = header.indexOf(u' '); at > 0; at = header.indexOf(u' ', at + 1)) {
        const QStringList lines{header.left(at), header.mid(at + 1)};
        const int width = std::max(widthOf(lines[0], halfPoints, bold), widthOf(lines[1], halfPoints, bold));
        if (width < bestWidth) {
            best = lines;
            bestWidth = width;
        }
    }
    return best;
}

struct Attempt {
    bool fits = false;
    std::vector<Word::TabStop> stops;
    QString header;
};

Attempt tryLayout(const QList<QStringList> &rows, const QList<bool> &bold, const Word::PageSetup &page,
                  std::uint16_t halfPoints)
{
    const auto isBold = [&bold](qsizetype row) { return row < bold.size() && bold[row]; };
    const qsizetype columns = rows.isEmpty() ? 0 : rows[0].size();
    // At least one element, so that widths[0] can be read below even when there are no columns.
    std::vector<int> widths(static_cast<std::size_t>(std::max<qsizetype>(columns, 1)), 0);
    for (qsizetype r = 1; r < rows.size(); ++r)
        for (qsizetype c = 0; c < std::min(columns, rows[r].size()); ++c)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], widthOf(rows[r][c], halfPoints, isBold(r)));

    // The header's cells: a number column's header takes two lines when one is wider than its numbers.
    std::vector<QStringList> headerCells;
    bool twoLineHeader = false;
    for (qsizetype c = 0; c < columns; ++c) {
        const QString &cell = rows[0][c];
        QStringList lines{cell};
        // The numbers are measured by now, so widths[c] still holds their width alone. The first
        // column is left out: its header stays on one line and widens it.
        if (c > 0 && widthOf(cell, halfPoints, isBold(0)) > widths[static_cast<std::size_t>(c)])
            lines = twoLines(cell, halfPoints, isBold(0));
        for (const QString &line : lines)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], widthOf(line, halfPoints, isBold(0)));
        twoLineHeader = twoLineHeader || lines.size() == 2;
        headerCells.push_back(lines);
    }

    // Columns of numbers against the right margin, three quarters of an em apart (an em is
    // halfPoints * 10 twips); the group column takes the rest.
    const int gap = halfPoints * 15 / 2;
    int right = page.bodyWidth();
    Attempt attempt;
    attempt.stops.resize(static_cast<std::size_t>(std::max<qsizetype>(columns - 1, 0)));
    // With 24 half-points the gap is 180 twips: if the last stop is at 9000 and its column is 500
    // wide, the stop before it comes to 9000 - 500 - 180 = 8320.
    for (qsizetype c = columns - 1; c >= 1; --c) {
        attempt.stops[static_cast<std::size_t>(c - 1)] = {static_cast<std::int16_t>(std::max(right, 0)),
                                                          Word::TabAlignment::Right};
        right -= widths[static_cast<std::size_t>(c)] + gap;
    }
    attempt.fits = widths[0] <= right;
    // Every stop stays right of the one before, however narrow the page.
    for (std::size_t i = attempt.stops.size(); i-- > 1;)
        attempt.stops[i - 1].position = static_cast<std::int16_t>(
            std::max(1, std::min<int>(attempt.stops[i - 1].position, attempt.stops[i].position - 1)));

    // One-line headers go on the lower line with an empty cell above them, so both lines have the
    // same number of tabs. "A", "B C", "D" give an upper line of "", "B", "" and a lower one of
    // "A", "C", "D".
    QStringList first, last;
    for (const QStringList &lines : headerCells) {
        first << (lines.size() == 2 ? lines[0] : QString());
        last << lines.back();
    }
    attempt.header = twoLineHeader ? first.join(u'\t') + u'\v' + last.join(u'\t') : last.join(u'\t');
    return attempt;
}

} // namespace

StatisticsLayout layOutStatistics(const QList<QStringList> &rows, const QList<bool> &bold)
{
    Word::PageSetup upright;
    Word::PageSetup turned = upright;
    std::swap(turned.width, turned.height);
    struct Choice {
        const Word::PageSetup *page;
        std::uint16_t halfPoints;
    };
    const Choice choices[] = {{&upright, 24}, {&turned, 24}, {&turned, 22},
                              {&turned, 20},  {&turned, 18}, {&turned, 16}};
    StatisticsLayout layout;
    // The order of the choices is the order of preference. `layout` is overwritten each time,
    // which is what leaves the last attempt in it when nothing fits.
    for (const Choice &choice : choices) {
        Attempt attempt = tryLayout(rows, bold, *choice.page, choice.halfPoints);
        layout = {*choice.page, choice.halfPoints / 2.0, std::move(attempt.stops), std::move(attempt.header)};
        if (attempt.fits)
            break;
    }
    return layout;
}

} // namespace Reports
