#pragma once

#include "export/DocumentNames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Word {
class Document;
class DocumentViewer;
} // namespace Word

namespace Reports {

class RankedListModel;

// Each document is written into an empty document by its write function (for the print preview
// and PDF) and saved by its save function. Both saved documents go into `folder` under a free
// name in the installation's style, as the committee's other documents are (an earlier document
// is never replaced), and shown through the viewer. They return the saved path and whether the
// viewer could show it. Any failure passes on with nothing saved under the document's name.
struct SavedDocument {
    QString path;
    bool shown = false;
};

// The statistics table: a heading, the line saying what was counted, then one paragraph per row
// (rows[0] the header) with its columns on tab stops as layOutStatistics sets them, the last row
// ending the document; a row whose entry in `bold` is true is bold.
void writeStatisticsDocument(Word::Document &doc, const QString &scopeText, const QList<QStringList> &rows,
                             const QList<bool> &bold);
SavedDocument saveStatisticsDocument(const QString &scopeText, const QList<QStringList> &rows, const QList<bool> &bold,
                                     const QString &folder, Export::NameStyle style, Word::DocumentViewer &viewer,
                                     std::uint64_t seed);

// The ranked list: its heading (with `selectionText`, the forms it was chosen for), the faculty
// heading bold and centred, the specialty heading, and a numbered line per applicant with the
// score after ten blanks, as in the enrolment documents; the last line ends the document.
void writeRankedDocument(Word::Document &doc, const RankedListModel &list, const QString &selectionText);
SavedDocument saveRankedDocument(const RankedListModel &list, const QString &selectionText, const QString &folder,
                                 Export::NameStyle style, Word::DocumentViewer &viewer, std::uint64_t seed);
// What the two documents are named by: the statistics by their kind; the ranked list by its
// specialty and faculty.
Export::DocumentTitle statisticsTitle();
Export::DocumentTitle rankedTitle(const RankedListModel &list);

} // namespace Reports
