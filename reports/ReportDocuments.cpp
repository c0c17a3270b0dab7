/*
 * Writes the statistics table and the ranked list into Word documents, and saves and shows them.
 * The write functions only fill a document they are given, so previews and PDFs can share them.
 * Each save function makes its own application and document, writes, and hands both to
 * saveAndShow. That order means an error while writing ends the call before any file is saved.
 */
#include "reports/ReportDocuments.h"

#include "export/DocumentBlocks.h"
#include "export/DocumentNames.h"
#include "reports/RankedListModel.h"
#include "reports/StatisticsLayout.h"
#include "store/Error.h"
#include "word/Application.h"
#include "word/Errors.h"

namespace Reports {

namespace {

using Export::Mark;

// Saves the finished document under a free name and shows it.
SavedDocument saveAndShow(Word::Application &app, Word::Document &doc, const QString &folder,
                          const Export::DocumentTitle &title, Export::NameStyle style, std::uint64_t seed)
{
    SavedDocument saved{Export::saveUnderFreeName(doc, folder, title, seed, style)};
    if (saved.path.isEmpty())
        return saved;
    // The file is already saved here, so a viewer that cannot show it does not undo the save: the
    // path goes back with shown still false. An error with any other number passes on to the
    // caller.
    try {
        app.setVisible(true);
        saved.shown = true;
    } catch (const Store::Error &error) {
        if (error.number() != static_cast<std::int32_t>(Word::ErrorKind::CannotShowDocument))
            throw;
    }
    return saved;
}

} // namespace

void writeStatisticsDocument(Word::Document &doc, const QString &scopeText, const QList<QStringList> &rows,
                             const QList<bool> &bold)
{
    Word::Selection &sel = doc.activeWindow().selection();
    // Laid out from all rows before anything is written, since the page orientation, type size and
    // tab stops are common to the whole table.
    const StatisticsLayout layout = layOutStatistics(rows, bold);
    doc.setOrientation(layout.page.landscape() ? 1 : 0);
    Export::writeBlock(sel, {QStringLiteral("Статистика приёма"), Mark}, 14, Export::Centre, true);
    Export::writeBlock(sel, {scopeText, Mark, Mark}, 12, Export::Left);
    for (int i = 0; i < rows.size(); ++i) {
        // The header line comes from the layout, not from rows[0]; the other rows are joined with
        // tabs, one for each step to the next tab stop.
        sel.insertAfter(i == 0 ? layout.header : rows[i].join(QLatin1Char('\t')));
        // The last row ends in the document's final paragraph mark: no empty paragraph follows the
        // table to spill onto a page of its own.
        if (i + 1 < rows.size())
            sel.insertParagraphAfter();
        sel.font().setSize(layout.points);
        // A list shorter than the rows is allowed: rows beyond its end are not set bold.
        if (i < bold.size() && bold[i])
            sel.font().setBold(true);
        sel.paragraphFormat().setAlignment(Export::Left);
        sel.paragraphFormat().setTabStops(layout.stops);
        if (i == 0)
            sel.paragraphFormat().setKeepWithNext(true); // the header stays with the first row
        // Leaves the finished row, so that the next pass formats its own text and not this row
        // again.
        sel.endOf();
    }
}

Export::DocumentTitle statisticsTitle()
{
    return {QStringLiteral("Статистика приёма"), {}};
}

Export::DocumentTitle rankedTitle(const RankedListModel &list)
{
    // The specialty comes first and the faculty second; the saved document and its PDF both take
    // their name from here.
    return {QStringLiteral("Рейтинговый список"), {list.nameSpec(), list.facultet()}};
}

SavedDocument saveStatisticsDocument(const QString &scopeText, const QList<QStringList> &rows, const QList<bool> &bold,
                                     const QString &folder, Export::NameStyle style, Word::DocumentViewer &viewer,
                                     std::uint64_t seed)
{
    // The document is reached by reference through app, so app has to live until the saving and
    // showing are over.
    Word::Application app(viewer);
    Word::Document &doc = app.documents().add();
    writeStatisticsDocument(doc, scopeText, rows, bold);
    return saveAndShow(app, doc, folder, statisticsTitle(), style, seed);
}

void writeRankedDocument(Word::Document &doc, const RankedListModel &list, const QString &selectionText)
{
    Word::Selection &sel = doc.activeWindow().selection();
    Export::writeBlock(sel, {QStringLiteral("Рейтинговый список"), Mark, selectionText, Mark}, 14, Export::Centre);
    Export::writeFacultetHeading(sel, list.facultet());
    Export::writeSpecHeading(sel, list.shifrSpec(), list.nameSpec());
    Export::writeBlock(sel, {Mark}, 12, Export::Left);
    // The last line ends in the document's final paragraph mark: an empty paragraph after it would
    // print a blank sheet whenever the list fills its last page.
    const std::vector<RankedListModel::Entry> &entries = list.entries();
    // With 3 entries the first two get a paragraph mark and the third none. An empty list skips
    // the loop, and the document ends after its headings.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RankedListModel::Entry &e = entries[i];
        const QString line = Export::applicantLine(e.place, e.family, e.name, e.otch, e.score);
        if (i + 1 < entries.size())
            Export::writeBlock(sel, {line, Mark}, 12, Export::Left);
        else
            Export::writeBlock(sel, {line}, 12, Export::Left);
    }
}

SavedDocument saveRankedDocument(const RankedListModel &list, const QString &selectionText, const QString &folder,
                                 Export::NameStyle style, Word::DocumentViewer &viewer, std::uint64_t seed)
{
    Word::Application app(viewer);
    Word::Document &doc = app.documents().add();
    writeRankedDocument(doc, list, selectionText);
    return saveAndShow(app, doc, folder, rankedTitle(list), style, seed);
}

} // namespace Reports
