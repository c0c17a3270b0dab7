/*
 * Prints a laid-out document into a PDF held in memory and only then hands the finished bytes to
 * the document file writer; it also picks an unused name beside a saved document.
 */
#include "print/PdfFile.h"

#include "print/PagedDocument.h"
#include "word/DocumentFile.h"
#include "word/Errors.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>

namespace Print {

void savePdf(const PagedDocument &document, const QString &path, const QString &title)
{
    QByteArray bytes;
    {
        // The inner block ends the writer before the buffer, and both before bytes is read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kerlan"));
        writer.setResolution(1200);
        writer.setPageLayout(document.pageLayout());
        if (!document.print(writer))
            Word::raise(Word::ErrorKind::CannotWrite, path);
    }
    Word::saveDocumentFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

QString pdfPathBeside(const QString &documentPath)
{
    const QFileInfo document(documentPath);
    const QDir folder = document.absoluteDir();
    // Only the last extension goes: "a.b.doc" gives "a.b.pdf".
    const QString base = document.completeBaseName();
    QString path = folder.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path) || Word::isHeldOpen(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

} // namespace Print
