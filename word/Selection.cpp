#include "word/Selection.h"

#include "word/Content.h"
#include "word/Document.h"
#include "word/Errors.h"

#include <algorithm>
#include <cmath>

namespace Word {

namespace {

constexpr double Undefined = 9999999; // Word's wdUndefined: a mixed selection

// Maps automation text to document characters: line ends become paragraph marks, other
// control characters (cell, page and field marks, NUL ...) would change the document's
// structure and become spaces.
std::u16string documentCharacters(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            out.push_back(ParagraphMark);
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out.push_back(ParagraphMark);
        } else if (c == u'\t' || c == u'\v' || c >= 0x20) {
            out.push_back(c);
        } else {
            out.push_back(u' ');
        }
    }
    return out;
}

} // namespace

void Selection::insertAfter(const QString &text)
{
    insertAfter(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())));
}

void Selection::insertAfter(std::u16string_view text)
{
    // Most automation text has no control characters and is inserted as it is.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 || c == u'\t' || c == u'\v'; });
    std::u16string mapped;
    if (!plain)
        mapped = documentCharacters(text);
    const std::u16string_view characters = plain ? text : std::u16string_view(mapped);
    if (characters.empty())
        return;
    Content &content = m_document.m_content;
    // The paragraph the insertion lands in: its mark is the first one at or after m_end.
    const std::size_t mark = content.text.find(ParagraphMark, m_end);
    CharFormat inserted; // the document's default character formatting
    inserted.alignment = content.format[mark].alignment;
    inserted.keepWithNext = content.format[mark].keepWithNext;
    content.text.insert(m_end, characters);
    // Grown at the end, the formats after the insertion moved up in one block and the new ones
    // filled in: an export inserts millions of characters, each with its format.
    std::vector<CharFormat> &format = content.format;
    const std::size_t before = format.size();
    format.resize(before + characters.size());
    std::copy_backward(format.begin() + static_cast<std::ptrdiff_t>(m_end),
                       format.begin() + static_cast<std::ptrdiff_t>(before), format.end());
    std::fill_n(format.begin() + static_cast<std::ptrdiff_t>(m_end), characters.size(), inserted);
    m_end += characters.size();
}

void Selection::insertParagraphAfter()
{
    insertAfter(std::u16string_view(&ParagraphMark, 1));
}

int Selection::endOf()
{
    m_start = m_end;
    return 0;
}

QString Selection::text() const
{
    const std::u16string &text = m_document.m_content.text;
    // Character for character: QString::fromUtf16 would take a leading U+FEFF for a byte-order mark.
    return QString(reinterpret_cast<const QChar *>(text.data() + m_start), static_cast<qsizetype>(m_end - m_start));
}

void Font::setSize(double points)
{
    const double halfPoints = std::round(points * 2);
    if (!(halfPoints >= 2 && halfPoints <= 3276))
        raise(ErrorKind::ValueOutOfRange);
    Content &content = m_selection.m_document.m_content;
    for (std::size_t cp = m_selection.m_start; cp < m_selection.m_end; ++cp)
        content.format[cp].halfPoints = static_cast<std::uint16_t>(halfPoints);
}

void Font::setBold(bool bold)
{
    Content &content = m_selection.m_document.m_content;
    for (std::size_t cp = m_selection.m_start; cp < m_selection.m_end; ++cp)
        content.format[cp].bold = bold;
}

double Font::size() const
{
    const Content &content = m_selection.m_document.m_content;
    const std::size_t last = std::max(m_selection.m_end, m_selection.m_start + 1);
    const std::uint16_t first = content.format[m_selection.m_start].halfPoints;
    for (std::size_t cp = m_selection.m_start; cp < last; ++cp) {
        if (content.format[cp].halfPoints != first)
            return Undefined;
    }
    return first / 2.0;
}

int Font::bold() const
{
    const Content &content = m_selection.m_document.m_content;
    const std::size_t last = std::max(m_selection.m_end, m_selection.m_start + 1);
    const bool first = content.format[m_selection.m_start].bold;
    for (std::size_t cp = m_selection.m_start; cp < last; ++cp) {
        if (content.format[cp].bold != first)
            return static_cast<int>(Undefined);
    }
    return first ? -1 : 0;
}

void ParagraphFormat::forEachMark(const std::function<void(CharFormat &)> &apply)
{
    Content &content = m_selection.m_document.m_content;
    // Touched paragraphs: from the one holding the start to the one holding the last selected
    // character (for an insertion point, the one holding it).
    const std::size_t last = m_selection.m_end > m_selection.m_start ? m_selection.m_end - 1 : m_selection.m_start;
    for (std::size_t cp = content.text.find(ParagraphMark, m_selection.m_start); cp != std::u16string::npos;
         cp = content.text.find(ParagraphMark, cp + 1)) {
        apply(content.format[cp]);
        if (cp >= last)
            break;
    }
}

void ParagraphFormat::setAlignment(int alignment)
{
    if (alignment < 0 || alignment > 3)
        raise(ErrorKind::ValueOutOfRange);
    forEachMark([alignment](CharFormat &mark) { mark.alignment = static_cast<Alignment>(alignment); });
}

void ParagraphFormat::setKeepWithNext(bool keep)
{
    forEachMark([keep](CharFormat &mark) { mark.keepWithNext = keep; });
}

} // namespace Word
