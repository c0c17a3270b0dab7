#include "export/DocumentWriter.h"

#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "app/ErrorReporter.h"
#include "export/DocumentBlocks.h"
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
bool sameText(const Store::Recordset &rs, int column, const std::string &value)
{
    const Store::Value v = rs.field(column);
    return !v.isNull() && v.toText() == value;
}

const QString kNoRecords = QStringLiteral("Нет записей.");
const QString kNotShown = QStringLiteral("Документ сохранён, но открыть его не удалось: на этом компьютере нет "
                                         "программы, которая показывает документы Word, или она отказалась его открыть.\n"
                                         "Файл: %1\nПапка: %2");

} // namespace

DocumentWriter::DocumentWriter(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                               SeedSource seed)
    : m_state(state), m_box(box), m_viewer(viewer), m_seed(std::move(seed))
{
}

DocumentWriter::~DocumentWriter() = default;

void DocumentWriter::writeExport()
{
    Store::Recordset &rs = m_state.rsExport;
    App::ExportState &ex = m_state.exportState;
    if (rs.recordCount() == 0) {
        m_box.tell(kNoRecords, App::MsgIcon::Information);
        return;
    }
    if (rs.eof())
        return;
    try {
        m_col = {columnOf(rs, "facultet"), columnOf(rs, "shifr_spec"), columnOf(rs, "name_spec"),
                 columnOf(rs, "otdel_kr"),  columnOf(rs, "family"),     columnOf(rs, "name"),
                 columnOf(rs, "otch"),      columnOf(rs, "kol_bal")};
        do {
            readRow(Level::Facultet);
            if (!ex.docOpen)
                startDocument();
            writeFacultet();
            while (!rs.eof()) {
                if (!sameText(rs, m_col.facultet, m_facultetKey)) {
                    ex.lineNo = 0;
                    break;
                }
                if (!sameText(rs, m_col.shifrSpec, m_shifrSpecKey)) {
                    readRow(Level::Spec);
                    ex.lineNo = 0;
                    writeSpec();
                } else if (!sameText(rs, m_col.otdelKr, m_otdelKrKey)) {
                    readRow(Level::Otdel);
                    ex.lineNo = 0;
                    writeOtdel();
                } else {
                    readRow(Level::Line);
                    writeLine();
                }
            }
        } while (!rs.eof());
    } catch (...) {
        // The document was never saved; the next export starts a fresh one.
        ex.docOpen = false;
        throw;
    }
    finishDocument();
    ex.docOpen = false;
}

void DocumentWriter::readRow(Level from)
{
    const Store::Recordset &rs = m_state.rsExport;
    const auto text = [&](int column) { return rs.field(column).toText(); };
    if (from == Level::Facultet) {
        m_facultetKey = text(m_col.facultet);
        m_facultet = QString::fromStdString(m_facultetKey);
    }
    if (from == Level::Facultet || from == Level::Spec) {
        m_shifrSpecKey = text(m_col.shifrSpec);
        m_shifrSpec = QString::fromStdString(m_shifrSpecKey);
        m_nameSpec = QString::fromStdString(text(m_col.nameSpec));
    }
    if (from != Level::Line) {
        m_otdelKrKey = text(m_col.otdelKr);
        m_otdelKr = QString::fromStdString(m_otdelKrKey);
    }
    m_family = QString::fromStdString(text(m_col.family));
    m_name = QString::fromStdString(text(m_col.name));
    m_otch = QString::fromStdString(text(m_col.otch));
    m_kolBal = rs.field(m_col.kolBal).toInt16();
    m_state.rsExport.moveNext();
}

Word::Selection &DocumentWriter::selection()
{
    m_wordDoc->activate();
    return m_wordDoc->activeWindow().selection();
}

void DocumentWriter::startDocument()
{
    m_wordDoc = nullptr;
    m_wordApp = std::make_unique<Word::Application>(m_viewer);
    m_wordDoc = &m_wordApp->documents().add();
    m_state.exportState.docOpen = true;
    writeHeader(selection());
}

void DocumentWriter::writeHeader(Word::Selection &sel)
{
    const App::ExportState &ex = m_state.exportState;
    switch (ex.docKind) {
    case 0:
        writeBlock(sel, {Mark, Mark, Mark, Mark, Mark, ex.expPrikaz, Mark}, 14, Left);
        break;
    case 1:
        writeBlock(sel, {ex.expRector, Mark}, 14, Right);
        writeBlock(sel, {Mark, ex.expPreds, Mark}, 14, Left);
        break;
    case 2:
        writeBlock(sel, {ex.expAct, Mark}, 14, Centre);
        break;
    default:
        break;
    }
}

void DocumentWriter::writeFacultetHeading(Word::Selection &sel)
{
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

QString DocumentWriter::applicantLine() const
{
    const App::ExportState &ex = m_state.exportState;
    return Export::applicantLine(ex.lineNo, m_family, m_name, m_otch,
                                 ex.ballFlag == 1 ? std::optional<int>(m_kolBal) : std::nullopt);
}

void DocumentWriter::nextLine()
{
    ++m_state.exportState.lineNo;
}

void DocumentWriter::writeGroup(Level from)
{
    nextLine();
    Word::Selection &sel = selection();
    if (from == Level::Facultet)
        writeFacultetHeading(sel);
    if (from != Level::Otdel)
        writeSpecHeading(sel);
    writeOtdelHeading(sel);
    // The group's first line: its empty paragraph keeps with the line, so the headings above it
    // never stand at the foot of a page with only a blank line under them.
    writeBlock(sel, {Mark}, 12, Left, false, Keep::WithNext);
    writeBlock(sel, {applicantLine(), Mark}, 12, Left);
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
    writeBlock(selection(), {applicantLine(), Mark}, 12, Left);
}

void DocumentWriter::finishDocument()
{
    App::ExportState &ex = m_state.exportState;
    App::runGuarded(
        [&] {
            Word::Selection &sel = selection();
            if (ex.docKind == 0)
                writeBlock(sel, {Mark, ex.expOsnov, Mark}, 12, Left);
            else if (ex.docKind == 1)
                writeBlock(sel,
                           {Mark, QStringLiteral("Ответственный секретарь\r\n"),
                            QStringLiteral("приемной комиссии\t\t\t\t") + ex.expOtvet, Mark},
                           12, Left);
            const QString path = saveUnderFreeName(*m_wordDoc, m_state.programFolder, m_seed());
            if (path.isEmpty()) {
                m_box.tell(allNamesTakenMessage(), App::MsgIcon::Critical);
                return;
            }
            m_lastSaved = path;
            ex.docDone = true;
            try {
                m_wordApp->setVisible(true);
            } catch (const Store::Error &error) {
                if (error.number() != static_cast<std::int32_t>(Word::ErrorKind::CannotShowDocument))
                    throw;
                const QFileInfo file(path);
                m_box.tell(kNotShown.arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
                           App::MsgIcon::Exclamation);
            }
        },
        App::reportPlain(m_box, App::MsgIcon::None));
}

} // namespace Export
