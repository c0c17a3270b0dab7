#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace Print {

class PagedDocument;

// Shows a document's pages before printing, with the choice of printer and printing itself: the
// seam the windows print through (tests record the documents; the program shows PreviewDialog).
class Preview {
public:
    virtual ~Preview() = default;
    // Returns once the clerk has printed or closed the preview.
    virtual void show(const PagedDocument &document, const QString &title) = 0;
};

// Qt's print preview over a printer (A4 with the document's margins, the document's name as the
// print job's), modal over `parent`; its print button prints the pages the preview shows.
class PreviewDialog : public Preview {
public:
    explicit PreviewDialog(QWidget *parent) : m_parent(parent) {}
    void show(const PagedDocument &document, const QString &title) override;

private:
    QWidget *m_parent;
};

// Gives a printer the document's paper, margins and name.
void preparePrinter(QPrinter &printer, const PagedDocument &document, const QString &title);

} // namespace Print
