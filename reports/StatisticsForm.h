#pragma once

#include "export/DocumentNames.h"
#include "reports/RankedListModel.h"
#include "reports/ReportDocuments.h"
#include "reports/ReportQueries.h"
#include "reports/StatisticsModel.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App
namespace Print {
class Preview;
} // namespace Print
namespace Word {
class Document;
class DocumentViewer;
} // namespace Word

namespace Reports {

// The rules of the statistics window, without widgets: what is counted (the whole register or
// the register's current selection), the statistics and ranked-list models, and saving both as
// documents and CSV files. Every failure is told through the message box; nothing is half-saved.
class StatisticsForm : public QObject {
    Q_OBJECT
public:
    // Asks where to save a CSV file, suggesting a path; an empty answer cancels.
    using FilePrompt = std::function<QString(const QString &suggestedPath)>;
    // An entry of a ranked-list choice: its text and its code; an entry without a code stands for
    // every one ("все").
    struct ChoiceEntry {
        QString label;
        std::optional<int> kod;
        friend bool operator==(const ChoiceEntry &, const ChoiceEntry &) = default;
    };
    // What the three ranked-list choices offer: each specialty the statistics show, once; "все"
    // and then each form of study, and of payment, the statistics count under a code (applicants
    // without one cannot be picked by it).
    struct RankedChoices {
        std::vector<ChoiceEntry> specialties, forms, payments;
    };

    StatisticsForm(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                   Export::SeedSource seed, FilePrompt prompt, QObject *parent = nullptr);

    // Where documents and CSV files go: the installation's documents folder (the program folder
    // unless set otherwise); tests may give another.
    void setDocumentsFolder(std::function<QString()> folder) { m_folder = std::move(folder); }
    QString documentsFolder() const;

    StatisticsModel &statistics() { return m_statistics; }
    RankedListModel &ranked() { return m_ranked; }

    // Whether the register shows a search or a selection rather than every applicant.
    bool selectionAvailable() const;
    Scope scope() const { return m_scope; }
    // Counts over the scope (a selection only where one is shown). Refreshes.
    void setScope(Scope scope);
    // Says what was counted and how many.
    QString scopeText() const;

    // Runs the one statistics query again; the ranked list follows.
    void refresh();

    RankedChoices rankedChoices() const;
    // Makes the ranked list of a specialty (with the forms given); nullopt empties it. The choice
    // already made changes nothing (the list is made again by refresh()).
    void chooseRanked(const std::optional<RankedChoice> &choice);
    const std::optional<RankedChoice> &rankedChoice() const { return m_choice; }
    // The specialty and forms the ranked list was made for, as its document's heading says them.
    QString rankedSelectionText() const;

    void saveDocument();
    void saveCsv();
    void saveRankedDocument();
    void saveRankedCsv();
    // "Просмотр и печать…" and "Сохранить PDF" of each document, as "Сохранить" and "Документ"
    // would write it now; a PDF goes into the documents folder under a free Result name.
    void previewStatistics();
    void saveStatisticsPdf();
    void previewRanked();
    void saveRankedPdf();
    // Where the preview is shown; the window gives the real one, tests a recording one.
    void setPreview(Print::Preview *preview) { m_preview = preview; }

Q_SIGNALS:
    void refreshed();
    void rankedChanged();

private:
    QString source() const;
    bool guarded(const std::function<void()> &work);
    void saveCsvRows(const QString &suggestedName, const QList<QStringList> &rows);
    void tellSaved(const SavedDocument &saved);
    void makeRanked();
    QList<bool> statisticsBold() const;
    // Says "Нет записей." when the ranked list is empty.
    bool rankedHasEntries();
    // Writes a document with `write` and previews it, or saves it as PDF.
    void preview(const std::function<void(Word::Document &)> &write, const QString &title);
    void savePdf(const std::function<void(Word::Document &)> &write, const QString &title,
                 const Export::DocumentTitle &named);
    // How this installation names its documents (and their PDF copies).
    Export::NameStyle nameStyle() const;

    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
    Word::DocumentViewer &m_viewer;
    Print::Preview *m_preview = nullptr;
    Export::SeedSource m_seed;
    FilePrompt m_prompt;
    std::function<QString()> m_folder;
    Scope m_scope = Scope::Register;
    std::optional<RankedChoice> m_choice;
    StatisticsModel m_statistics;
    RankedListModel m_ranked;
};

} // namespace Reports
