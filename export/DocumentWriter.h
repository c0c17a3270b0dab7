#pragma once

#include "export/DocumentNames.h"
#include "export/ExportJob.h"
#include "store/Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace App {
struct ProgramState;
class MessageBoxInterface;
} // namespace App
namespace Store {
class Recordset;
} // namespace Store
namespace Word {
class Application;
class Document;
class DocumentViewer;
class Selection;
} // namespace Word

namespace Export {

// The document writer: walks the applicants of an export's rows once and lays them out as one document
// (header of the kind, a heading at each change of faculty, specialty or department, one numbered
// line per applicant, closing block), saves it in the program's folder under a free Result name
// and shows it through the viewer. Where the viewer cannot show it, a message names the file and
// its folder, so the saved document can still be found. What to write comes with each export as
// an ExportJob; the writer keeps nothing of it after the walk.
class DocumentWriter {
public:
    DocumentWriter(App::ProgramState &state, App::MessageBoxInterface &box, Word::DocumentViewer &viewer,
                   SeedSource seed);
    ~DocumentWriter();
    DocumentWriter(const DocumentWriter &) = delete;
    DocumentWriter &operator=(const DocumentWriter &) = delete;

    // The walk over the export's rows, from their current row on. An empty result says
    // "Нет записей." and starts no document. The finishing step reports its own failures. Any
    // failure before it (a row whose names or score hold no value, a block that cannot be
    // written) passes to the caller with no document open and nothing saved, so no half-written
    // file ever carries a Result name.
    void writeExport(const ExportJob &job, Store::Recordset &rows);

    // A document is being written (only during a walk).
    bool documentOpen() const { return m_docOpen; }
    // The last walk saved its document.
    bool documentDone() const { return m_docDone; }

    // The document of the last export, null before the first; it stays after a failure.
    const Word::Document *document() const { return m_wordDoc; }
    // The full path of the last document saved, empty before the first; it stays after a failure.
    const QString &lastSaved() const { return m_lastSaved; }
    // The document saved at lastSaved(), null before the first; a later export that fails keeps it.
    const Word::Document *savedDocument() const { return m_savedDocument; }

private:
    void startDocument();
    void writeFacultet();
    void writeSpec();
    void writeOtdel();
    void writeLine();
    void finishDocument();

    // A new group at a level: the headings from that level down, then the group's first line.
    enum class Level { Facultet, Spec, Otdel, Line };
    void writeGroup(Level from);
    // Takes the values of the current row, already read into m_row, from the level down (the
    // group's, then the applicant's) and moves to the next row.
    void readRow(Level from);
    const Store::ValueView &rowValue(int column) const { return m_row[static_cast<std::size_t>(column)]; }
    Word::Selection &selection();
    void writeHeader(Word::Selection &sel);
    void writeFacultetHeading(Word::Selection &sel);
    void writeSpecHeading(Word::Selection &sel);
    void writeOtdelHeading(Word::Selection &sel);
    const std::u16string &applicantLine();
    void nextLine();

    App::ProgramState &m_state;
    App::MessageBoxInterface &m_box;
    Word::DocumentViewer &m_viewer;
    SeedSource m_seed;
    std::unique_ptr<Word::Application> m_wordApp;
    Word::Document *m_wordDoc = nullptr;
    QString m_lastSaved;
    std::unique_ptr<Word::Application> m_savedApp; // holds m_savedDocument once another export began
    const Word::Document *m_savedDocument = nullptr;

    // The export being walked.
    const ExportJob *m_job = nullptr;
    Store::Recordset *m_rows = nullptr;
    int m_lineNo = 0; // the number of the last line written within its group
    bool m_docOpen = false;
    bool m_docDone = false;

    // Where the walk's columns are in the rows, found once per walk by name.
    struct Columns {
        int facultet, shifrSpec, nameSpec, otdelKr, family, name, otch, kolBal;
    };
    Columns m_col{};

    // The current group (values of the previous row while the next one is compared; the group
    // columns also as stored, which each row is compared with) and the applicant being written.
    std::string m_facultetKey, m_shifrSpecKey, m_otdelKrKey;
    QStringList m_faculties; // of the document, each once: one of them names the document
    QString m_facultet, m_shifrSpec, m_nameSpec, m_otdelKr;
    std::u16string m_family, m_name, m_otch;
    std::int16_t m_kolBal = 0;
    // The current row's values (views of the record set's rows, read once per row) and the line
    // being written: buffers kept from row to row, so a walk of tens of thousands of applicants
    // allocates next to nothing per line.
    std::vector<Store::ValueView> m_row;
    std::u16string m_line;
};

} // namespace Export
