/*
 * Keeps the state behind the window where a clerk edits the texts of documents and exports
 * applicants into one. The payment form and the form of study pick one row of texts, which is read
 * through the shared record set m_state.rsSpr into m_texts. That record set stays open on the row,
 * because a save writes back through it and compares against it when another desk has changed the
 * row. An export copies the texts from the screen into m_job, opens the chosen applicants in
 * m_rows and hands both to the writer. The view follows through signals and works out its controls
 * from the flags.
 */
#include "export/BrowsForm.h"

#include "app/ErrorReporter.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "export/DocumentWriter.h"
#include "print/PdfFile.h"
#include "shared/DocumentOutput.h"
#include "shared/Lookups.h"
#include "store/Error.h"
#include "store/Recordset.h"
#include "word/Document.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace Export {

namespace {
const QString kNoRow = QStringLiteral("Такой записи нет! Внесите эту запись!");
const QString kNotCreated = QStringLiteral("Документ не создан.\n");
} // namespace

// Depends on the flags alone, so the view can call it again after each flagsChanged. An act takes
// no order: with useOrder ticked, kind Act, nothing changed and no export running, the values are
// false, true, false, true, false and the text kActIgnoresOrder.
ControlStates controlStates(const FormFlags &flags)
{
    const bool act = flags.kind == DocumentKind::Act;
    // The values are matched to the members by position, so their order must follow the
    // declaration of ControlStates.
    ControlStates states{
        flags.textsChanged, !flags.exporting, flags.useOrder && !act, act, !act, act ? kActIgnoresOrder : QString()};
    // The finished document can be used only while no export is running, as an export may be
    // replacing it.
    states.documentOutputs = flags.documentSaved && !flags.exporting;
    return states;
}

bool BrowsForm::mayClose()
{
    if (!m_flags.textsChanged)
        return true;
    switch (m_box.show(QStringLiteral("Тексты документов изменены и не записаны. Сохранить изменения?"), App::kTitle,
                       App::MsgIcon::Question, App::MsgButtons::YesNoCancel)) {
    case App::MsgAnswer::Yes:
        save();
        // save() reports its own failures and returns nothing, so the flag is the only sign of
        // success. After a failed save or a conflict it is still set and the window stays open
        // with the edits.
        return !m_flags.textsChanged;
    case App::MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

BrowsForm::BrowsForm(App::ProgramState &state, App::MessageBoxInterface &box, DocumentWriter &writer, QObject *parent)
    : QObject(parent), m_state(state), m_box(box), m_writer(writer)
{
    // Written straight into m_texts and not through replaceText(), so the starting texts do not
    // count as changes.
    for (int f = 0; f < TextFieldCount; ++f)
        m_texts[static_cast<std::size_t>(f)] = textFields()[static_cast<std::size_t>(f)].initialText;
}

void BrowsForm::plataChosen(int p)
{
    // The payment form is half of the key of the texts' row, so a new code means reading another
    // row. When codeAt returns false nothing is read; formChosen() treats the other half the same
    // way.
    if (Shared::codeAt(m_state.lookups.lstOplata, p, m_kodOplat))
        loadBrows();
}

void BrowsForm::formChosen(int p)
{
    if (Shared::codeAt(m_state.lookups.lstForm, p, m_kodForm))
        loadBrows();
}

void BrowsForm::prikazChosen(int p)
{
    // The order, like the faculty below, only narrows the export and has no part in choosing the
    // row of texts, so nothing is reloaded.
    Shared::codeAt(m_state.lookups.lstPrikaz, p, m_kodIdp);
}

void BrowsForm::facultetChosen(int p)
{
    Shared::codeAt(m_state.lookups.lstFacultet, p, m_kodFac);
}

void BrowsForm::tabChosen(int index)
{
    // The index is cast directly, so the tabs must stand in the order of the DocumentKind values.
    // The kind is kept twice, in m_job for the writer and in m_flags for the controls, and both
    // have to change together.
    m_job.kind = static_cast<DocumentKind>(index);
    m_flags.kind = m_job.kind;
    emit flagsChanged();
}

void BrowsForm::useOrderTicked(bool ticked)
{
    m_flags.useOrder = ticked;
    emit flagsChanged();
}

void BrowsForm::ballTicked(bool ticked)
{
    m_job.withScores = ticked;
}

void BrowsForm::textChanged(int field, const QString &text)
{
    // No textReplaced here: the text came from the view, which already shows it.
    m_texts[static_cast<std::size_t>(field)] = text;
    setTextsChanged(true);
}

void BrowsForm::replaceText(int field, const QString &text)
{
    // Stored before the signal, so a listener that reads the text back gets the new one.
    m_texts[static_cast<std::size_t>(field)] = text;
    emit textReplaced(field, text);
    setTextsChanged(true); // as a typed change would
}

void BrowsForm::setTextsChanged(bool changed)
{
    // Typing calls this at each keystroke; only the first one after a load or a save reaches the
    // view.
    if (m_flags.textsChanged == changed)
        return;
    m_flags.textsChanged = changed;
    emit flagsChanged();
}

void BrowsForm::setExporting(bool exporting)
{
    m_flags.exporting = exporting;
    emit flagsChanged();
}

ExportChoice BrowsForm::choice() const
{
    return ExportChoice{m_kodOplat, m_kodForm, m_kodIdp, m_kodFac, m_flags.useOrder, m_flags.kind};
}

void BrowsForm::loadBrows()
{
    App::runGuarded([this] { loadTexts(true); }, App::reportThroughMyError(m_state, m_box));
}

void BrowsForm::openPairRow()
{
    // The record set is reused for each pair, so it is closed before it is opened again. It is
    // opened for optimistic writing because save() updates this very row, and a row changed
    // meanwhile shows up there as RowChanged.
    Store::Recordset &rs = m_state.rsSpr;
    if (rs.state() == Store::Option::StateOpen)
        rs.close();
    rs.open(prikazQuery(m_kodOplat, m_kodForm).toStdString(), m_state.cnBase, Store::Option::OpenDynamic,
            Store::Option::LockOptimistic, Store::Option::CmdText);
}

// With no row for the pair, the first field read raises NoCurrentRow. Before m_ready is set this
// passes silently and the texts stay as they were. Afterwards the clerk is told, a row is created
// and the method calls itself once with mayCreateRow false, so it cannot go round again. Any other
// error goes up to the guard in loadBrows().
void BrowsForm::loadTexts(bool mayCreateRow)
{
    openPairRow();
    try {
        copyTexts();
    } catch (const Store::Error &error) {
        if (error.number() != Store::ErrorNumber::NoCurrentRow)
            throw;
        if (m_ready) {
            // Only one attempt at creating the row: a row that still cannot be read is a failure.
            if (!mayCreateRow)
                throw;
            m_box.tell(kNoRow, App::MsgIcon::Critical);
            myRecordPrikaz();
            loadTexts(false);
            return;
        }
    }
    // copyTexts() works through replaceText(), which marks the texts as changed, so the mark is
    // taken off once they match the row.
    setTextsChanged(false);
}

void BrowsForm::copyTexts()
{
    // The field is read before replaceText() is called, so with no row the very first read throws
    // and no text on screen has been touched.
    for (int f = 0; f < TextFieldCount; ++f)
        replaceText(f, App::fromStored(m_state.rsSpr.field(textFields()[static_cast<std::size_t>(f)].column).toText()));
}

void BrowsForm::myRecordPrikaz()
{
    Store::Recordset &rs = m_state.rsSpr;
    rs.addNew();
    try {
        // Each text column gets the placeholder, and the pair of codes below lets prikazQuery()
        // find the new row again.
        for (const TextFieldInfo &info : textFields())
            rs.setField(info.column, kPlaceholder.toStdString());
        rs.setField("kod_oplat", Store::Value(int{m_kodOplat}));
        rs.setField("kod_form", Store::Value(int{m_kodForm}));
        rs.update();
    } catch (...) {
        // Leaves the half-made row, so that the shared record set is not stuck in editing, and
        // passes the error on to the caller.
        rs.cancelUpdate();
        throw;
    }
}

void BrowsForm::save()
{
    Store::Recordset &rs = m_state.rsSpr;
    App::runGuarded(
        [&] {
            // An emptied field is stored as the placeholder. It goes through replaceText(), so the
            // screen shows what the row will hold.
            for (int f = 0; f < TextFieldCount; ++f)
                if (text(f).isEmpty())
                    replaceText(f, kPlaceholder);
            const auto set = [&](int f) {
                rs.setField(textFields()[static_cast<std::size_t>(f)].column, text(f).toStdString());
            };
            set(Prikaz);
            set(Osnov);
            set(Shapka);
            set(Predstav);
            set(Data);
            set(Otvet);
            rs.setField("kod_oplat", Store::Value(int{m_kodOplat}));
            rs.setField("kod_form", Store::Value(int{m_kodForm}));
            set(Act);
            rs.update();
            // Reached only when update() has not thrown. After a failure the texts still count as
            // unsaved, which mayClose() relies on.
            setTextsChanged(false);
        },
        [&](const Store::Error &error) {
            // The pending edit is dropped first, so that keepEditsOverStoredNow() reads the values
            // this window loaded and not the ones it was about to write. A closed record set has
            // no edit to cancel, so its state is tested first.
            if (rs.state() == Store::Option::StateOpen && rs.editing())
                rs.cancelUpdate();
            if (error.number() == Store::ErrorNumber::RowChanged)
                keepEditsOverStoredNow();
            else
                m_box.tell(App::plainErrorText(error), App::MsgIcon::Critical);
        });
}

// The texts run to thousands of characters: they cannot be named in a message, and a clerk who
// spent a while on an order's wording must not lose it. So his edits stay on screen, everything he
// did not touch follows the other desk, and the message names the fields both changed, where the
// next "Записать" puts his text in place of theirs.
void BrowsForm::keepEditsOverStoredNow()
{
    Store::Recordset &rs = m_state.rsSpr;
    const auto storedTexts = [&rs] {
        std::array<QString, TextFieldCount> texts;
        for (int f = 0; f < TextFieldCount; ++f)
            texts[static_cast<std::size_t>(f)] =
                App::storedAsText(rs.field(textFields()[static_cast<std::size_t>(f)].column));
        return texts;
    };
    std::array<QString, TextFieldCount> read; // the row as this window read it
    // Must come before openPairRow(), which closes this record set and with it the old values. If
    // the read fails, read stays empty, and any non-empty text on screen then counts as the
    // clerk's edit and is kept.
    App::runGuarded([&] { read = storedTexts(); }, App::ignoreFailure());
    bool gone = false;
    const bool reread = App::runGuarded(
        [&] {
            openPairRow();
            // A row deleted meanwhile is made again, so that the next save has a row to go into.
            gone = rs.eof();
            if (gone)
                myRecordPrikaz();
        },
        App::reportThroughMyError(m_state, m_box));
    // The failure has already been reported. The texts stay on screen and still count as unsaved.
    if (!reread)
        return;
    if (gone) {
        // Everything on screen goes into the new row with the next save.
        setTextsChanged(true);
        m_box.tell(QStringLiteral("Тексты не записаны: пока вы их правили, их строку удалили на другом рабочем "
                                  "месте или в другом окне. Строка создана заново; тексты на экране в неё ещё не "
                                  "записаны: нажмите «Записать», чтобы сохранить их."),
                   App::MsgIcon::Exclamation);
        return;
    }
    std::array<QString, TextFieldCount> now;
    App::runGuarded([&] { now = storedTexts(); }, App::ignoreFailure());
    QStringList both;
    bool edited = false;
    // Compares three versions of each field. Read A, screen A, stored B: the screen takes B. Read
    // A, screen C, stored B: C stays and the label goes into the message. Read A, screen C, stored
    // C: both desks wrote the same, so there is nothing to name.
    for (int f = 0; f < TextFieldCount; ++f) {
        const auto i = static_cast<std::size_t>(f);
        if (m_texts[i] == read[i]) {
            if (now[i] != m_texts[i])
                replaceText(f, now[i]);
            continue;
        }
        edited = true;
        if (now[i] != read[i] && now[i] != m_texts[i])
            both << QStringLiteral("«%1»").arg(textFields()[i].label);
    }
    // Taking over the other desk's texts has set the mark through replaceText(). It is set anew
    // here, so that only the clerk's own edits leave something to save.
    setTextsChanged(edited);
    QString m = QStringLiteral("Тексты не записаны: пока вы их правили, их изменили на другом рабочем месте или в "
                               "другом окне; ничего не записано. Поля, которых вы не меняли, показаны такими, как "
                               "они сохранены сейчас.");
    if (edited)
        m += QStringLiteral(" Ваши правки остались на экране: нажмите «Записать», чтобы сохранить их.");
    if (!both.isEmpty())
        m += QStringLiteral("\nИзменены и там, и вами: %1. «Записать» заменит сохранённые там тексты этих полей "
                            "вашими.")
                 .arg(both.join(QStringLiteral(", ")));
    m_box.tell(m, App::MsgIcon::Exclamation);
}

void BrowsForm::openExport(const QString &sql)
{
    // m_rows stays open after the export, because runExport() takes the number of records from it.
    // An error from the query or the writer passes through to the guard there.
    if (m_rows.state() == Store::Option::StateOpen)
        m_rows.close();
    m_rows.open(sql.toStdString(), m_state.cnBase, Store::Option::OpenDynamic, Store::Option::LockOptimistic,
                Store::Option::CmdText);
    m_writer.writeExport(m_job, m_rows);
}

void BrowsForm::runExport()
{
    setExporting(true);
    // The texts as they stand, saved or not.
    m_job.prikaz = text(Prikaz);
    m_job.osnov = text(Osnov);
    m_job.rector = text(Shapka);
    m_job.preds = text(Predstav);
    m_job.otvet = text(Otvet);
    m_job.act = text(Act);
    const ExportChoice chosen = choice();
    // Cleared each time, so that an act or an export without an order does not carry the name from
    // the run before. The lookup list is counted from 1, and the name is taken from the slot whose
    // code was chosen.
    m_job.orderName.clear();
    if (chosen.useOrder && chosen.kind != DocumentKind::Act) {
        const App::LookupList &orders = m_state.lookups.lstPrikaz;
        for (int i = 1; i <= orders.count; ++i)
            if (orders.kod[static_cast<std::size_t>(i)] == chosen.kodIdp)
                m_job.orderName = orders.naim.value(i);
    }
    const QString sql = exportQuery(chosen);

    // The error is kept and told only at the end. By then the controls are free again and the
    // count is shown, so the message box does not hold up either.
    std::optional<Store::Error> failure;
    App::runGuarded([&] { openExport(sql); }, [&](const Store::Error &error) { failure = error; });
    // Once set, the flag survives a later run that fails. It is changed before
    // setExporting(false), whose signal then announces both changes at once.
    m_flags.documentSaved = m_flags.documentSaved || m_writer.documentDone();
    setExporting(false);

    // The count is also shown after a failure, provided the query had opened before the writer
    // gave up.
    if (m_rows.state() == Store::Option::StateOpen) {
        m_countCaption = QStringLiteral("Записей: ") + QString::number(m_rows.recordCount());
        emit countCaptionChanged(m_countCaption);
    }
    if (failure)
        m_box.tell(kNotCreated + App::plainErrorText(*failure), App::MsgIcon::Critical);
}

void BrowsForm::previewDocument()
{
    // The preview is optional and the writer may have no document, so both are tested before use.
    // The title is the file name without its folder and last suffix: for orders.v2.docx it is
    // orders.v2.
    if (m_flags.documentSaved && m_preview && m_writer.savedDocument())
        Shared::previewDocument(*m_preview, m_writer.savedDocument()->content(),
                                QFileInfo(m_writer.lastSaved()).completeBaseName(), m_box);
}

void BrowsForm::saveDocumentPdf()
{
    // Needs no preview, only the saved document. The path of the PDF is derived from where that
    // document was last saved.
    if (m_flags.documentSaved && m_writer.savedDocument())
        Shared::saveDocumentPdf(m_writer.savedDocument()->content(), Print::pdfPathBeside(m_writer.lastSaved()),
                                QFileInfo(m_writer.lastSaved()).completeBaseName(), m_box);
}

} // namespace Export
