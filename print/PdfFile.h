#pragma once

#include <QString>

namespace Print {

class PagedDocument;

// Writes the document as a PDF file: its pages as the preview shows them, its fonts embedded (the
// glyphs it uses), `title` in the file's properties. The file appears complete or not at all;
// failures raise Errors::Error as the document files do (FileOpenElsewhere when the file is held
// open, CannotWrite with the cause otherwise).
void savePdf(const PagedDocument &document, const QString &path, const QString &title);

// Where the PDF of the document saved at documentPath goes: beside it, its name with ".pdf" in
// place of its extension; when that name is taken (or held open), the first free "name (2).pdf",
// "name (3).pdf", ... An earlier PDF is never replaced.
QString pdfPathBeside(const QString &documentPath);

} // namespace Print
