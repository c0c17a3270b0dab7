#pragma once

#include "word/Content.h"
#include "word/PageSetup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace Reports {

// How the statistics table stands on paper: every row one line, its first column (the group)
// from the margin, every other column a number right-aligned at a tab stop, the last at the
// right margin. A column's width is that of its widest cell; the header of a number column that
// is wider than its numbers may take two lines, broken at a space. The table keeps 12 points on
// an upright A4 page when it fits there, else turns the page, else takes the largest smaller size
// (down to 8 points) at which it fits.
struct StatisticsLayout {
    Word::PageSetup page;
    double points = 12;
    std::vector<Word::TabStop> stops; // one per column after the first
    QString header;                   // the header row's text: its lines, joined by a line break
};

// rows[0] is the header; bold[i] tells whether rows[i] is set bold.
StatisticsLayout layOutStatistics(const QList<QStringList> &rows, const QList<bool> &bold);

} // namespace Reports
