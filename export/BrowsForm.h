#pragma once

#include "export/ExportJob.h"
#include "export/ExportQuery.h"
#include "export/StoredTexts.h"
#include "store/Recordset.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App
namespace Print {
class Preview;
} // namespace Print

namespace Export {

class DocumentWriter;

// Which controls of the export window are enabled, as a function of the form's state.
struct FormFlags {
    bool textsChanged = false; // a field changed since the last load or save
    bool exporting = false;
    bool useOrder = true;                    // "Учитывать приказ"
    DocumentKind kind = DocumentKind::Order; // the selected tab
    bool documentSaved = false;              // an export saved its document in this window
};
struct ControlStates {
    bool cmdUpdate = false;
    bool cmdBrows = true;
    bool cboPrikaz = true;
    bool frFacultet = false;
    // The act lists every applicant of the faculty whatever his order: on its tab the order's
    // controls would promise what the act does not do, so they are off and say why.
    bool chkPrikaz = true;
    QString orderHint;            // the order controls' tool tip; empty where they take effect
    bool documentOutputs = false; // "Просмотр и печать…" and "Сохранить PDF" of the saved document
};
// What the order controls' tool tip says on the act's tab.
inline const QString kActIgnoresOrder =
    QStringLiteral("Акт передачи документов составляется по всем абитуриентам факультета, номер приказа в нём не "
                   "учитывается.");
ControlStates controlStates(const FormFlags &flags);

// The state and rules of the export window, free of widgets: the window's own codes, the seven
// stored texts of the loaded pair, the loading, creating and saving of their row in table prikaz
// (through rsSpr) and the export itself. The window forwards its controls' events here and shows
// what the signals tell it.
class BrowsForm : public QObject {
    Q_OBJECT
public:
    BrowsForm(App::ProgramState &state, App::MessageBoxInterface &box, DocumentWriter &writer,
              QObject *parent = nullptr);

    // While not ready (the window is filling its lists) a pair without a stored row creates
    // nothing and shows nothing.
    void setReady(bool ready) { m_ready = ready; }
    bool ready() const { return m_ready; }

    // Choices; p is the picked position of the list, -1 or beyond the lookup list changes nothing.
    void plataChosen(int p);
    void formChosen(int p);
    void prikazChosen(int p);
    void facultetChosen(int p);
    void tabChosen(int index);
    void useOrderTicked(bool ticked);
    void ballTicked(bool ticked);
    // A field's text changed (typed, pasted or set by the window).
    void textChanged(int field, const QString &text);

    // Loads the texts of the pair (ExpKodOplat, ExpKodForm). In the ready window a pair without a
    // row gets one of "-" texts, after saying so. Other failures go to the error reporter and end
    // the loading where they happened.
    void loadBrows();
    // Adds the pair's row with "-" in every text.
    void myRecordPrikaz();
    // "Записать": empty fields become "-", then the seven texts go into the pair's row. A failure
    // is shown as number, description and source, and "Записать" stays enabled. When another desk
    // saved the pair's texts meanwhile, nothing is written: the fields the clerk did not change
    // show what is stored now, his own edits stay for the next "Записать", and he is told which
    // fields both changed.
    void save();
    // Whether the window may close: with texts changed since the last load or save the clerk is
    // asked "Сохранить изменения?"; Да saves (and the window stays when the save was refused),
    // Нет drops them, Отмена keeps the window open. Every way of closing the window asks here.
    bool mayClose();
    // "Экспорт": the export query of the choices, the texts as they stand (saved or not), the
    // walk of the writer, and "Записей: N". The button and the pointer come back on every path.
    void runExport();
    // "Просмотр и печать…" of the document the last export saved, and "Сохранить PDF" of it beside
    // it (its name with ".pdf", never over another file). Nothing before an export saved one.
    void previewDocument();
    void saveDocumentPdf();
    // Where the preview is shown; the window gives the real one, tests a recording one.
    void setPreview(Print::Preview *preview) { m_preview = preview; }

    const QString &text(int field) const { return m_texts[static_cast<std::size_t>(field)]; }
    FormFlags flags() const { return m_flags; }
    ExportChoice choice() const;
    const QString &countCaption() const { return m_countCaption; }
    // The kind and the score flag of the next export; its texts are taken when it runs.
    const ExportJob &job() const { return m_job; }

signals:
    // The form replaced a field's text; the window shows it.
    void textReplaced(int field, const QString &text);
    // Enabled states or the exporting flag changed.
    void flagsChanged();
    void countCaptionChanged(const QString &caption);

private:
    // Opens rsSpr on the texts of the chosen pair.
    void openPairRow();
    void loadTexts(bool mayCreateRow);
    void copyTexts();
    // After a save refused because another desk (or window) saved the pair's texts since they
    // were read: the row read again, the clerk's edits kept over it, the clerk told.
    void keepEditsOverStoredNow();
    void replaceText(int field, const QString &text);
    void setTextsChanged(bool changed);
    void setExporting(bool exporting);
    void openExport(const QString &sql);

    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
    DocumentWriter &m_writer;
    Print::Preview *m_preview = nullptr;

    std::int16_t m_kodOplat = 0;
    std::int16_t m_kodForm = 0;
    std::int16_t m_kodIdp = 0;
    std::int16_t m_kodFac = 0;
    bool m_ready = false;
    FormFlags m_flags;
    std::array<QString, TextFieldCount> m_texts;
    QString m_countCaption;
    ExportJob m_job;
    Store::Recordset m_rows; // the applicants of the last export
};

} // namespace Export
