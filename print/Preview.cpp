/*
 * Gives a printer the document's page layout and name, then runs a print preview that has the
 * document's own print() paint the pages whenever it asks for them.
 */
#include "print/Preview.h"

#include "print/PagedDocument.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace Print {

void preparePrinter(QPrinter &printer, const PagedDocument &document, const QString &title)
{
    printer.setPageLayout(document.pageLayout());
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Kerlan"));
}

void PreviewDialog::show(const PagedDocument &document, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, document, title);
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setObjectName(QStringLiteral("frmPreview"));
    dialog.setWindowTitle(QStringLiteral("Просмотр и печать — %1").arg(title));
    // The document is captured by reference, which holds because exec() blocks until the dialog
    // closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter *target) { document.print(*target); });
    dialog.exec();
}

} // namespace Print
