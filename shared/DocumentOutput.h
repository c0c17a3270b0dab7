#pragma once

#include <QString>

namespace App {
class MessageBoxInterface;
} // namespace App
namespace Print {
class Preview;
} // namespace Print
namespace Word {
struct Content;
} // namespace Word

namespace Shared {

// "Просмотр и печать…" and "Сохранить PDF" of a document, as every window that writes documents
// offers them beside its own. Both lay the document out once through the one renderer, so the
// preview, the printout and the PDF have the same pages. A failure is told in a message box, and
// nothing is left half-written.

// Shows the document in the print preview.
void previewDocument(Print::Preview &preview, const Word::Content &content, const QString &title,
                     App::MessageBoxInterface &box);

// Saves the document as the PDF file `path` (a name no file has) and says where it went. Returns
// whether it was saved.
bool saveDocumentPdf(const Word::Content &content, const QString &path, const QString &title,
                     App::MessageBoxInterface &box);

} // namespace Shared
