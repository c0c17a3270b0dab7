/*
 * Builds the statistics and ranked list documents paragraph by paragraph through a Word selection.
 * Each builder opens its own application object on the given viewer, adds a document, writes the
 * heading blocks and then the lines, and hands over to a common last step. That step saves before
 * it shows, so a viewer that cannot display the document does not cost the user the file.
 */
#include "reports/ReportDocuments.h"

#include "export/DocumentBlocks.h"
#include "export/DocumentNames.h"
#include "reports/RankedListModel.h"
#include "store/Error.h"
#include "word/Application.h"
#include "word/Errors.h"

namespace Reports {

namespace {

using Export::Mark;

// Saves the finished document under a free name and shows it.
SavedDocument saveAndShow(Word::Application &app, Word::Document &doc, const QString &folder, std::uint64_t seed)
{
    // Only path is given here; shown keeps its default false until the viewer has accepted the
    // document.
    SavedDocument saved{Export::saveUnderFreeName(doc, folder, seed)};
    if (saved.path.isEmpty())
        return saved;
    try {
        app.setVisible(true);
        // Reached only if setVisible() did not throw, so shown stays false after a failure.
        saved.shown = true;
    } catch (const Store::Error &error) {
        // The file is already saved at this point, so a document that cannot be shown is reported
        // through shown. Other errors are passed on to the caller.
        if (error.number() != static_cast<std::int32_t>(Word::ErrorKind::CannotShowDocument))
            throw;
    }
    return saved;
}

} // namespace

SavedDocument saveStatisticsDocument(const QString &scopeText, const QList<QStringList> &rows, const QList<bool> &bold,
                               const QString &folder, Word::DocumentViewer &viewer, std::uint64_t seed)
{
    Word::Application app(viewer);
    Word::Document &doc = app.documents().add();
    Word::Selection &sel = doc.activeWindow().selection();
    Export::writeBlock(sel, {QStringLiteral("Статистика приёма"), Mark}, 14, Export::Centre, true);
    Export::writeBlock(sel, {scopeText, Mark, Mark}, 12, Export::Left);
    // Row i takes its weight from bold[i]. The bounds check lets bold be shorter than rows: with 5
    // rows and 3 entries, rows 3 and 4 are written plain.
    for (int i = 0; i < rows.size(); ++i)
        Export::writeBlock(sel, {rows[i].join(QLatin1Char('\t')), Mark}, 12, Export::Left,
                           i < bold.size() && bold[i]);
    return saveAndShow(app, doc, folder, seed);
}

SavedDocument saveRankedDocument(const RankedListModel &list, const QString &selectionText, const QString &folder,
                           Word::DocumentViewer &viewer, std::uint64_t seed)
{
    Word::Application app(viewer);
    Word::Document &doc = app.documents().add();
    Word::Selection &sel = doc.activeWindow().selection();
    Export::writeBlock(sel, {QStringLiteral("Рейтинговый список"), Mark, selectionText, Mark}, 14, Export::Centre);
    // The model takes these headings from its first record, so an empty list would give empty
    // headings. StatisticsForm::saveRankedDocument turns an empty list away before calling this.
    Export::writeFacultetHeading(sel, list.facultet());
    Export::writeSpecHeading(sel, list.shifrSpec(), list.nameSpec());
    Export::writeBlock(sel, {Mark}, 12, Export::Left);
    for (const RankedListModel::Entry &e : list.entries())
        Export::writeBlock(sel, {Export::applicantLine(e.place, e.family, e.name, e.otch, e.score), Mark}, 12,
                           Export::Left);
    return saveAndShow(app, doc, folder, seed);
}

} // namespace Reports
