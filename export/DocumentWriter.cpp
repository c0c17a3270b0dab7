/*
 * Walks the rows once, with the record set one row ahead of the text: readRow copies the current
 * row's values into members and moves on, and the write methods then work from those members
 * alone. Comparing the next row with the stored group keys decides between a new faculty,
 * specialty or department and a plain line. The document is started after the first row has been
 * read and saved only when the walk has reached the end. Until then a failure leaves as an
 * exception; from finishDocument on it is reported to the user instead.
 */
#include "export/DocumentWriter.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "app/Texts.h"
#include "export/DocumentBlocks.h"
#include "settings/DeskSettings.h"
#include "store/Recordset.h"
#include "word/Application.h"
#include "word/Errors.h"

#include <QDir>
#include <QFileInfo>

namespace Export {

namespace {

// The column of a name the walk reads; a missing one fails the walk before anything is written,
// with the store's own message.
int columnOf(const Store::Recordset &rs, const char *name)
{
    const int index = rs.fieldIndex(name);
    if (index < 0)
        (void)rs.field(name); // raises "not found"
    return index;
}

// Group columns compare as exact text; a column without a value equals nothing.
bool sameText(const Store::ValueView &v, std::string_view key)
{
    // Text is compared in place, without building a string for each row; a number is first turned
    // into text, as readRow did when it took the key.
    if (v.type == Store::Value::Type::Text)
        return v.text == key;
    return v.type != Store::Value::Type::Null && v.toValue().toText() == key;
}

// A stored text as a document line takes it; a column without a value fails the walk as
// Value::toText does.
void decodeInto(std::u16string &out, const Store::ValueView &v)
{
    // The buffer is reused from row to row, so the previous applicant's text has to go before the
    // new one is appended.
    out.clear();
    if (v.type == Store::Value::Type::Text)
        App::appendStored(out, v.text);
    else
        App::appendStored(out, v.toValue().toText());
}

const QString kNoRecords = QStringLiteral("Нет записей.");
} // namespace

DocumentWriter::DocumentWriter(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                               SeedSource seed)
    : m_state(state), m_box(box), m_viewer(viewer), m_seed(std::move(seed))
{
}

// Defined here because the header only declares Word::Application, and unique_ptr needs the
// complete type to delete it.
DocumentWriter::~DocumentWriter() = default;

void DocumentWriter::writeExport(const ExportJob &job, Store::Recordset &rows)
{
    m_job = &job;
    m_rows = &rows;
    m_lineNo = 0;
    // Reset before the early returns, so an empty export after a successful one does not still
    // count as done.
    m_docDone = false;
    m_faculties.clear();
    Store::Recordset &rs = rows;
    if (rs.recordCount() == 0) {
        m_box.tell(kNoRecords, App::MsgIcon::Information);
        return;
    }
    // Rows exist but the caller left the position past the last one: nothing is written and no
    // message is shown.
    if (rs.eof())
        return;
    try {
        // The order must follow the fields of Columns: all are int, so a swapped pair would
        // compile and mix up the names.
        m_col = {columnOf(rs, "facultet"), columnOf(rs, "shifr_spec"), columnOf(rs, "name_spec"),
                 columnOf(rs, "otdel_kr"), columnOf(rs, "family"),     columnOf(rs, "name"),
                 columnOf(rs, "otch"),     columnOf(rs, "kol_bal")};
        // One turn per faculty. The inner loop breaks off without moving on, so the row that
        // starts the next faculty is read again here as a whole new group.
        do {
            rs.currentRowViews(m_row);
            readRow(Level::Facultet);
            // True only on the first turn. As readRow came first, a first row without a value
            // fails before any document is made.
            if (!m_docOpen)
                startDocument();
            writeFacultet();
            while (!rs.eof()) {
                rs.currentRowViews(m_row);
                if (!sameText(rowValue(m_col.facultet), m_facultetKey)) {
                    m_lineNo = 0;
                    break;
                }
                // Tested before the department, so a new specialty gets its own department heading
                // even when the department is the same: specialties 11 and 12, both with one
                // department, give two department headings, each numbered from 1.
                if (!sameText(rowValue(m_col.shifrSpec), m_shifrSpecKey)) {
                    readRow(Level::Spec);
                    m_lineNo = 0;
                    writeSpec();
                } else if (!sameText(rowValue(m_col.otdelKr), m_otdelKrKey)) {
                    readRow(Level::Otdel);
                    m_lineNo = 0;
                    writeOtdel();
                } else {
                    readRow(Level::Line);
                    writeLine();
                }
            }
        } while (!rs.eof());
    } catch (...) {
        // The document was never saved; the next export starts a fresh one.
        m_docOpen = false;
        throw;
    }
    // Outside the try, since this step reports its own failures; m_docDone stays false when the
    // save fails.
    finishDocument();
    m_docOpen = false;
}

void DocumentWriter::readRow(Level from)
{
    // A group column's text (read once per group); one without a value fails the walk as
    // Value::toText does.
    const auto text = [this](int column) { return rowValue(column).toValue().toText(); };
    if (from == Level::Facultet) {
        m_facultetKey = text(m_col.facultet);
        m_facultet = App::fromStored(m_facultetKey);
        // A faculty met again after another one still counts once: finishDocument puts the faculty
        // in the name only when this list holds exactly one.
        if (!m_faculties.contains(m_facultet))
            m_faculties << m_facultet;
    }
    if (from == Level::Facultet || from == Level::Spec) {
        m_shifrSpecKey = text(m_col.shifrSpec);
        m_shifrSpec = App::fromStored(m_shifrSpecKey);
        m_nameSpec = App::fromStored(text(m_col.nameSpec));
    }
    if (from != Level::Line) {
        m_otdelKrKey = text(m_col.otdelKr);
        m_otdelKr = App::fromStored(m_otdelKrKey);
    }
    decodeInto(m_family, rowValue(m_col.family));
    decodeInto(m_name, rowValue(m_col.name));
    decodeInto(m_otch, rowValue(m_col.otch));
    // Read even when the job leaves the scores out, so a row without a score fails the walk either
    // way.
    m_kolBal = rowValue(m_col.kolBal).toValue().toInt16();
    // Has to come last: every value above is taken from m_row, which the move does not refresh.
    m_rows->moveNext();
}

Word::Selection &DocumentWriter::selection()
{
    // Needs the document that startDocument sets; the selection is fetched anew for each group and
    // line instead of being kept.
    m_wordDoc->activate();
    return m_wordDoc->activeWindow().selection();
}

void DocumentWriter::startDocument()
{
    // The document saved last stays for its preview and PDF while the next one is written.
    if (m_wordApp && m_savedDocument == m_wordDoc)
        m_savedApp = std::move(m_wordApp);
    // Cleared before its application is replaced: after a failed export the assignment below
    // destroys the old document, and if add() then throws, document() gives null instead of a
    // dangling pointer.
    m_wordDoc = nullptr;
    m_wordApp = std::make_unique<Word::Application>(m_viewer);
    m_wordDoc = &m_wordApp->documents().add();
    m_docOpen = true;
    writeHeader(selection());
}

void DocumentWriter::writeHeader(Word::Selection &sel)
{
    const ExportJob &job = *m_job;
    // Each kind takes only its own texts from the job; osnov and otvet wait for finishDocument,
    // and an act has no closing block.
    switch (job.kind) {
    case DocumentKind::Order:
        writeBlock(sel, {Mark, Mark, Mark, Mark, Mark, job.prikaz, Mark}, 14, Left);
        break;
    case DocumentKind::Submission:
        writeBlock(sel, {job.rector, Mark}, 14, Right);
        writeBlock(sel, {Mark, job.preds, Mark}, 14, Left);
        break;
    case DocumentKind::Act:
        writeBlock(sel, {job.act, Mark}, 14, Centre);
        break;
    }
}

void DocumentWriter::writeFacultetHeading(Word::Selection &sel)
{
    // The qualifier is needed: without it the name would find this one-argument member and not
    // compile.
    Export::writeFacultetHeading(sel, m_facultet);
}

void DocumentWriter::writeSpecHeading(Word::Selection &sel)
{
    Export::writeSpecHeading(sel, m_shifrSpec, m_nameSpec);
}

void DocumentWriter::writeOtdelHeading(Word::Selection &sel)
{
    writeBlock(sel, {Mark, m_otdelKr + QStringLiteral(" отделение"), Mark}, 12, Left, false, Keep::WithNext);
}

const std::u16string &DocumentWriter::applicantLine()
{
    // Call after nextLine, which sets the number. The result refers to m_line and holds only until
    // the next call.
    buildApplicantLine(m_line, m_lineNo, m_family, m_name, m_otch,
                       m_job->withScores ? std::optional<int>(m_kolBal) : std::nullopt);
    return m_line;
}

void DocumentWriter::nextLine()
{
    ++m_lineNo;
}

void DocumentWriter::writeGroup(Level from)
{
    nextLine();
    Word::Selection &sel = selection();
    if (from == Level::Facultet)
        writeFacultetHeading(sel);
    // Holds for a new faculty and a new specialty; Level::Line is never passed here.
    if (from != Level::Otdel)
        writeSpecHeading(sel);
    writeOtdelHeading(sel);
    // The group's first line: its empty paragraph keeps with the line, so the headings above it
    // never stand at the foot of a page with only a blank line under them.
    writeBlock(sel, {Mark}, 12, Left, false, Keep::WithNext);
    writeLineBlock(sel, applicantLine());
}

void DocumentWriter::writeFacultet()
{
    writeGroup(Level::Facultet);
}

void DocumentWriter::writeSpec()
{
    writeGroup(Level::Spec);
}

void DocumentWriter::writeOtdel()
{
    writeGroup(Level::Otdel);
}

void DocumentWriter::writeLine()
{
    nextLine();
    writeLineBlock(selection(), applicantLine());
}

void DocumentWriter::finishDocument()
{
    const ExportJob &job = *m_job;
    App::runGuarded(
        [&] {
            Word::Selection &sel = selection();
            if (job.kind == DocumentKind::Order)
                writeBlock(sel, {Mark, job.osnov, Mark}, 12, Left);
            else if (job.kind == DocumentKind::Submission)
                writeBlock(sel,
                           {Mark, QStringLiteral("Ответственный секретарь\r\n"),
                            QStringLiteral("приемной комиссии\t\t\t\t") + job.otvet, Mark},
                           12, Left);
            const QString folder = Settings::documentsFolder(m_state.programFolder);
            // Named by its kind, its order number and its faculty where it holds only one.
            const QString kind =
                job.orderName.isEmpty() ? kindName(job.kind) : kindName(job.kind) + u' ' + job.orderName;
            // With two faculties or more the detail is an empty string, which the name leaves out.
            const DocumentTitle title{kind, {m_faculties.size() == 1 ? m_faculties.front() : QString()}};
            const QString path = saveUnderFreeName(
                *m_wordDoc, folder, title, m_seed(),
                Settings::numberedDocumentNames(m_state.programFolder) ? NameStyle::Numbered : NameStyle::ByContents);
            // Recorded before the document is shown, so a viewer that fails does not make a saved
            // document look unsaved.
            m_lastSaved = path;
            m_savedDocument = m_wordDoc;
            m_docDone = true;
            try {
                m_wordApp->setVisible(true);
            } catch (const Store::Error &error) {
                // Only the failure to show is softened to a message with the path; any other error
                // goes on to the guard around this step.
                if (error.number() != static_cast<std::int32_t>(Word::ErrorKind::CannotShowDocument))
                    throw;
                m_box.tell(notShownMessage(path), App::MsgIcon::Exclamation);
            }
        },
        App::reportPlain(m_box, App::MsgIcon::None));
}

} // namespace Export
