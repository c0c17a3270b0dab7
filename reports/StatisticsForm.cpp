/*
 * Drives the statistics window: it counts applicants over a scope, keeps a ranked list for one
 * chosen specialty, and sends either to a document, preview, PDF or CSV file. The constructor
 * counts nothing, so refresh() or setScope() has to run before there is anything to show. Both
 * queries take their source from the scope and the session's current query at that moment. The
 * outputs are made from the models as last filled and do not query again. Database and writing
 * work runs through guarded, which turns a failure into a message and a false result.
 */
#include "reports/StatisticsForm.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "reports/Csv.h"
#include "reports/ReportDocuments.h"
#include "settings/DeskSettings.h"
#include "shared/DocumentOutput.h"
#include "word/Application.h"
#include "word/DocumentFile.h"

#include <QDir>
#include <QFileInfo>

namespace Reports {

namespace {

// A code that is not among the counted forms is shown as its number, so 3 gives "3". This can
// happen when a choice outlives a refresh that no longer counts that form.
QString nameOfForm(const std::vector<StatisticsModel::Form> &forms, const std::optional<int> &kod)
{
    for (const StatisticsModel::Form &f : forms)
        if (f.kod && kod && *f.kod == *kod)
            return f.name;
    return kod ? QString::number(*kod) : QString();
}

} // namespace

// m_scope is initialised by a call that reads m_state, so m_state must stay declared before it in
// the class.
StatisticsForm::StatisticsForm(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                               Export::SeedSource seed, FilePrompt prompt, QObject *parent)
    : QObject(parent), m_state(state), m_box(box), m_viewer(viewer), m_seed(std::move(seed)),
      m_prompt(std::move(prompt)), m_scope(selectionAvailable() ? Scope::Selection : Scope::Register)
{
}

QString StatisticsForm::documentsFolder() const
{
    // A folder function that has been set wins, and is asked anew on each call; otherwise the
    // settings decide.
    return m_folder ? m_folder() : Settings::documentsFolder(m_state.programFolder);
}

bool StatisticsForm::selectionAvailable() const
{
    return m_state.session.sqlAbitur.trimmed() != App::kDefaultSqlAbitur;
}

void StatisticsForm::setScope(Scope scope)
{
    // A selection asked for when the register shows everybody falls back to the whole register, so
    // scope() may differ from what was passed.
    if (scope == Scope::Selection && !selectionAvailable())
        scope = Scope::Register;
    m_scope = scope;
    refresh();
}

QString StatisticsForm::scopeText() const
{
    const int n = m_statistics.applicantCount();
    return m_scope == Scope::Selection ? QStringLiteral("Подсчитаны абитуриенты текущей выборки: %1.").arg(n)
                                       : QStringLiteral("Подсчитаны все абитуриенты списка: %1.").arg(n);
}

QString StatisticsForm::source() const
{
    return scopeSource(m_scope, m_state.session.sqlAbitur);
}

bool StatisticsForm::guarded(const std::function<void()> &work)
{
    return App::runGuarded(work, App::reportPlain(m_box, App::MsgIcon::Critical));
}

void StatisticsForm::refresh()
{
    // A failure here is told but does not stop the rest: the ranked list is made again and
    // refreshed() is still sent. Listeners get rankedChanged() before refreshed().
    guarded([&] { m_statistics.refresh(m_state.cnBase, source()); });
    makeRanked();
    Q_EMIT refreshed();
}

StatisticsForm::RankedChoices StatisticsForm::rankedChoices() const
{
    RankedChoices out;
    for (const StatisticsModel::Row &row : m_statistics.rows()) {
        if (row.level != StatisticsModel::Level::Spec || !row.kodSpec)
            continue;
        const ChoiceEntry entry{row.label, static_cast<int>(*row.kodSpec)};
        // The same specialty can stand in several rows, and only its first label is kept: codes 5,
        // 8, 5 offer 5 and 8. Rows of other levels, or without a code, were passed over above.
        bool seen = false;
        for (const ChoiceEntry &c : out.specialties)
            seen = seen || c.kod == entry.kod;
        if (!seen)
            out.specialties.push_back(entry);
    }
    const auto coded = [](const std::vector<StatisticsModel::Form> &forms) {
        // The entry without a code matches an unset form in RankedChoice, for which rankedQuery
        // adds no condition.
        std::vector<ChoiceEntry> entries{{QStringLiteral("все"), std::nullopt}};
        for (const StatisticsModel::Form &f : forms)
            if (f.kod)
                entries.push_back({f.name, static_cast<int>(*f.kod)});
        return entries;
    };
    out.forms = coded(m_statistics.forms());
    out.payments = coded(m_statistics.payments());
    return out;
}

void StatisticsForm::chooseRanked(const std::optional<RankedChoice> &choice)
{
    // An equal choice returns without a query or a signal. A new one is stored first, because
    // makeRanked reads it from m_choice.
    if (choice == m_choice)
        return;
    m_choice = choice;
    makeRanked();
}

void StatisticsForm::makeRanked()
{
    // The list is emptied both without a choice and after a failed query, so entries of an earlier
    // choice never stand under the new one. The signal follows in every case.
    if (!m_choice)
        m_ranked.clear();
    else if (!guarded([&] { m_ranked.refresh(m_state.cnBase, source(), *m_choice); }))
        m_ranked.clear();
    Q_EMIT rankedChanged();
}

QString StatisticsForm::rankedSelectionText() const
{
    if (!m_choice)
        return {};
    // Only the two forms are named, for example "форма обучения: все, форма оплаты: все"; the
    // specialty has a heading of its own in the document.
    QStringList parts;
    parts << QStringLiteral("форма обучения: ") +
                 (m_choice->kodForm ? nameOfForm(m_statistics.forms(), m_choice->kodForm) : QStringLiteral("все"));
    parts << QStringLiteral("форма оплаты: ") +
                 (m_choice->kodOplat ? nameOfForm(m_statistics.payments(), m_choice->kodOplat) : QStringLiteral("все"));
    return parts.join(QStringLiteral(", "));
}

Export::NameStyle StatisticsForm::nameStyle() const
{
    return Settings::numberedDocumentNames(m_state.programFolder) ? Export::NameStyle::Numbered
                                                                  : Export::NameStyle::ByContents;
}

void StatisticsForm::tellSaved(const SavedDocument &saved)
{
    // A document that was shown speaks for itself; a message appears only when the viewer could
    // not show it.
    if (!saved.shown)
        m_box.tell(Export::notShownMessage(saved.path), App::MsgIcon::Exclamation);
}

bool StatisticsForm::rankedHasEntries()
{
    // Asked before each output of the ranked list, which would otherwise hold headings and no
    // applicants.
    if (!m_ranked.entries().empty())
        return true;
    m_box.tell(QStringLiteral("Нет записей."), App::MsgIcon::Information);
    return false;
}

QList<bool> StatisticsForm::statisticsBold() const
{
    // Starts with the entry for the header, since the text rows begin with it and the model's rows
    // do not. A faculty, a specialty and a total give true, true, false, true.
    QList<bool> bold{true};
    for (const StatisticsModel::Row &row : m_statistics.rows())
        bold << (row.level == StatisticsModel::Level::Facultet || row.level == StatisticsModel::Level::Total);
    return bold;
}

void StatisticsForm::saveDocument()
{
    guarded([&] {
        tellSaved(saveStatisticsDocument(scopeText(), m_statistics.textRows(), statisticsBold(), documentsFolder(),
                                         nameStyle(), m_viewer, m_seed()));
    });
}

void StatisticsForm::preview(const std::function<void(Word::Document &)> &write, const QString &title)
{
    if (!m_preview)
        return;
    // The document lives in this local application, so its content is handed to the preview before
    // the function returns. If writing fails, the message has been shown and no preview opens.
    Word::Application app(m_viewer);
    Word::Document &doc = app.documents().add();
    if (guarded([&] { write(doc); }))
        Shared::previewDocument(*m_preview, doc.content(), title, m_box);
}

void StatisticsForm::savePdf(const std::function<void(Word::Document &)> &write, const QString &title,
                             const Export::DocumentTitle &named)
{
    Word::Application app(m_viewer);
    Word::Document &doc = app.documents().add();
    // Nothing is named or saved unless the writing succeeded, so a half-written document never
    // becomes a PDF.
    if (!guarded([&] { write(doc); }))
        return;
    // Named as the document would be, with ".pdf".
    const QString path =
        Export::freeDocumentPath(documentsFolder(), named, m_seed(), nameStyle(), QStringLiteral(".pdf"));
    Shared::saveDocumentPdf(doc.content(), path, title, m_box);
}

void StatisticsForm::previewStatistics()
{
    preview(
        [this](Word::Document &doc) {
            // Uses the same rows and bold flags as saveDocument, so the preview and the saved
            // document agree.
            writeStatisticsDocument(doc, scopeText(), m_statistics.textRows(), statisticsBold());
        },
        QStringLiteral("Статистика приёма"));
}

void StatisticsForm::saveStatisticsPdf()
{
    savePdf(
        [this](Word::Document &doc) {
            writeStatisticsDocument(doc, scopeText(), m_statistics.textRows(), statisticsBold());
        },
        QStringLiteral("Статистика приёма"), statisticsTitle());
}

void StatisticsForm::previewRanked()
{
    if (!rankedHasEntries())
        return;
    preview([this](Word::Document &doc) { writeRankedDocument(doc, m_ranked, rankedSelectionText()); },
            QStringLiteral("Рейтинговый список"));
}

void StatisticsForm::saveRankedPdf()
{
    if (!rankedHasEntries())
        return;
    // The list that fills the document also gives the file its name, through rankedTitle.
    savePdf([this](Word::Document &doc) { writeRankedDocument(doc, m_ranked, rankedSelectionText()); },
            QStringLiteral("Рейтинговый список"), rankedTitle(m_ranked));
}

void StatisticsForm::saveRankedDocument()
{
    if (!rankedHasEntries())
        return;
    guarded([&] {
        // Reports:: is needed: inside the class the bare name would find this method, not the free
        // function.
        tellSaved(Reports::saveRankedDocument(m_ranked, rankedSelectionText(), documentsFolder(), nameStyle(), m_viewer,
                                              m_seed()));
    });
}

void StatisticsForm::saveCsvRows(const QString &suggestedName, const QList<QStringList> &rows)
{
    // Without a prompt the path is empty, which counts as a cancelled save. A successful save
    // shows no message.
    const QString path = m_prompt ? m_prompt(QDir(documentsFolder()).filePath(suggestedName)) : QString();
    if (path.isEmpty())
        return;
    const QString failure = writeCsvFile(path, rows);
    if (!failure.isEmpty())
        m_box.tell(failure, App::MsgIcon::Critical);
}

void StatisticsForm::saveCsv()
{
    // The first line of the file is a single cell saying what was counted; the table with its own
    // header follows below.
    QList<QStringList> rows{{scopeText()}};
    rows << m_statistics.textRows();
    saveCsvRows(QStringLiteral("Статистика.csv"), rows);
}

void StatisticsForm::saveRankedCsv()
{
    if (!rankedHasEntries())
        return;
    saveCsvRows(QStringLiteral("Рейтинговый список.csv"), modelRows(m_ranked));
}

} // namespace Reports
