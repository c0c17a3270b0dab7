#pragma once

#include "word/Content.h"
#include "word/Selection.h"

#include <QString>

namespace Word {

class Application;
class Document;

// A document's window; it owns the document's one selection.
class Window {
public:
    explicit Window(Document &document) : m_selection(document) {}
    Selection &selection() { return m_selection; }

private:
    Selection m_selection;
};

// A document of an Application: its text with formatting, its window, and the file it was last
// saved to.
class Document {
public:
    explicit Document(Application &application) : m_application(application), m_window(*this) {}
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // Makes this the application's active document.
    void activate();
    Window &activeWindow() { return m_window; }
    // The page's orientation (Word's PageSetup.Orientation): 0 portrait, 1 landscape; anything else
    // raises ValueOutOfRange. A change turns the sheet: width and height trade places, the margins
    // stay where they were.
    void setOrientation(int orientation);
    int orientation() const { return m_content.page.landscape() ? 1 : 0; }

    // Writes the document to `path` in `fileFormat` 0 (a Word 97-2003 .doc, the only format
    // offered; others raise UnsupportedFileFormat). The file appears complete or not at all;
    // a file held open elsewhere raises FileOpenElsewhere (5356) and is left as it was.
    void saveAs(const QString &path, int fileFormat = 0);
    // The path of the last successful save; empty before.
    const QString &fullName() const { return m_fullName; }

    const Content &content() const { return m_content; }

private:
    friend class Selection;
    friend class Font;
    friend class ParagraphFormat;

    Application &m_application;
    Content m_content;
    Window m_window;
    QString m_fullName;
};

} // namespace Word
