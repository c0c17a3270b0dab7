#pragma once

#include "word/Content.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Word {

class Document;
class Selection;

// Character formatting of the selection (Word's Selection.Font).
class Font {
public:
    explicit Font(Selection &selection) : m_selection(selection) {}
    // Every character of the selection, paragraph marks included, takes the size (points, in
    // half-point steps from 1 to 1638; anything else raises ValueOutOfRange).
    void setSize(double points);
    // Every character of the selection becomes bold or not.
    void setBold(bool bold);
    // The size of the whole selection, or 9999999 (Word's wdUndefined) when it is mixed.
    double size() const;
    // -1 (true) when the whole selection is bold, 0 when none of it is, 9999999 when mixed.
    int bold() const;

private:
    Selection &m_selection;
};

// Paragraph formatting of the selection (Word's Selection.ParagraphFormat).
class ParagraphFormat {
public:
    explicit ParagraphFormat(Selection &selection) : m_selection(selection) {}
    // Every paragraph the selection touches takes the alignment: 0 left, 1 centred, 2 right,
    // 3 justified; anything else raises ValueOutOfRange.
    void setAlignment(int alignment);
    // Every paragraph the selection touches keeps with the next one (Word's KeepWithNext): a page
    // never ends with it.
    void setKeepWithNext(bool keep);
    // Every paragraph the selection touches takes these tab stops in place of its own (an empty
    // list leaves it the default stops). Positions are twips from the left margin, from 0 to
    // MaxTabPosition, each used once, at most MaxTabStops; anything else raises ValueOutOfRange.
    void setTabStops(std::vector<TabStop> stops);

private:
    // Applies a change to the mark of every paragraph the selection touches.
    void forEachMark(const std::function<void(CharFormat &)> &apply);

    Selection &m_selection;
};

// The selection of a document window: a range [start, end) of the text that begins as an
// insertion point at the start of the document. Insertions go after the selection and extend it
// over what was inserted; the document's final paragraph mark always stays after the selection.
class Selection {
public:
    explicit Selection(Document &document) : m_document(document), m_font(*this), m_paragraphFormat(*this) {}
    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

    // Inserts text after the selection, which then includes it. A CR LF pair, a lone CR or a
    // lone LF becomes one paragraph mark; TAB and VT (line break) stay; other control characters
    // become spaces. The text takes the document's default character formatting; each new
    // paragraph mark takes the paragraph formatting (alignment, keep-with-next, tab stops) of the
    // paragraph it splits.
    void insertAfter(const QString &text);
    void insertAfter(std::u16string_view text);
    // Inserts a paragraph mark after the selection, which then includes it.
    void insertParagraphAfter();
    // Collapses the selection to its end. Returns how far the end moved (always 0: the end is
    // already where the next insertion goes).
    int endOf();

    Font &font() { return m_font; }
    ParagraphFormat &paragraphFormat() { return m_paragraphFormat; }

    std::size_t start() const { return m_start; }
    std::size_t end() const { return m_end; }
    QString text() const;

private:
    friend class Font;
    friend class ParagraphFormat;

    Document &m_document;
    Font m_font;
    ParagraphFormat m_paragraphFormat;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
};

} // namespace Word
