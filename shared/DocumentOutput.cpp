/*
 * Lays a document out in pages and hands it to the print preview or to a PDF file, with
 * App::runGuarded turning a failure on the way into a message box.
 */
#include "shared/DocumentOutput.h"

#include "app/ErrorReporter.h"
#include "app/MessageBox.h"
#include "print/PagedDocument.h"
#include "print/PdfFile.h"
#include "print/Preview.h"
#include "word/Content.h"

#include <QDir>

namespace Shared {

void previewDocument(Print::Preview &preview, const Word::Content &content, const QString &title,
                     App::MessageBoxInterface &box)
{
    App::runGuarded([&] { preview.show(Print::PagedDocument(content), title); },
                    App::reportPlain(box, App::MsgIcon::Critical));
}

bool saveDocumentPdf(const Word::Content &content, const QString &path, const QString &title,
                     App::MessageBoxInterface &box)
{
    // The page layout is built inside the guarded call, so an error while laying out is told the
    // same way as one while writing the file.
    const bool saved = App::runGuarded(
        [&] { Print::savePdf(Print::PagedDocument(content), path, title); },
        [&box](const Store::Error &error) {
            box.tell(QStringLiteral("Файл PDF не сохранён.\n") + App::plainErrorText(error), App::MsgIcon::Critical);
        });
    if (saved)
        box.tell(QStringLiteral("Файл PDF сохранён: %1").arg(QDir::toNativeSeparators(path)),
                 App::MsgIcon::Information);
    return saved;
}

} // namespace Shared
