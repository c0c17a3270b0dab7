#include "word/Selection.h"

#include "word/Content.h"
#include "word/Document.h"
#include "word/Errors.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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
    insertAfter(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())));
}

void Selection::insertAfter(std::u16string_view text)
{
    // Most automation text has no control characters and is inserted as it is.
    // The least character first: a loop the compiler runs over many characters at a time.
    char16_t least = 0xFFFF;
    for (const char16_t c : text)
        least = std::min(least, c);
    const bool plain = least >= 0x20 || std::all_of(text.begin(), text.end(),
                                                    [](char16_t c) { return c >= 0x20 || c == u'\t' || c == u'\v'; });
    std::u16string mapped;
    if (!plain)
        mapped = documentCharacters(text);
    const std::u16string_view characters = plain ? text : std::u16string_view(mapped);
    if (characters.empty())
        return;
    Content &content = m_document.m_content;
    // The paragraph the insertion lands in: its mark is the first one at or after m_end.
    const CharFormat &paragraph = content.formatAt(content.findMark(m_end));
    CharFormat inserted; // the document's default character formatting
    inserted.alignment = paragraph.alignment;
    inserted.keepWithNext = paragraph.keepWithNext;
    inserted.tabStops = paragraph.tabStops;
    content.insert(m_end, characters, inserted);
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
    const auto size = static_cast<std::uint16_t>(halfPoints);
    m_selection.m_document.m_content.changeFormat(m_selection.m_start, m_selection.m_end,
                                                  [size](CharFormat &format) { format.halfPoints = size; });
}

void Font::setBold(bool bold)
{
    m_selection.m_document.m_content.changeFormat(m_selection.m_start, m_selection.m_end,
                                                  [bold](CharFormat &format) { format.bold = bold; });
}

namespace {

// The value every character of [from, max(to, from + 1)) has, or nullopt when they differ.
template <class Property>
std::optional<decltype(std::declval<Property>()(CharFormat{}))> sameOver(const Content &content, std::size_t from,
                                                                         std::size_t to, Property property)
{
    const std::size_t last = std::max(to, from + 1);
    std::size_t r = content.runAt(from);
    const auto first = property(content.runs[r].format);
    for (++r; r < content.runs.size() && content.runs[r].start < last; ++r) {
        if (property(content.runs[r].format) != first)
            return std::nullopt;
    }
    return first;
}

} // namespace

double Font::size() const
{
    const auto size = sameOver(m_selection.m_document.m_content, m_selection.m_start, m_selection.m_end,
                               [](const CharFormat &format) { return format.halfPoints; });
    return size ? *size / 2.0 : Undefined;
}

int Font::bold() const
{
    const auto bold = sameOver(m_selection.m_document.m_content, m_selection.m_start, m_selection.m_end,
                               [](const CharFormat &format) { return format.bold; });
    if (!bold)
        return static_cast<int>(Undefined);
    return *bold ? -1 : 0;
}

void ParagraphFormat::forEachMark(const std::function<void(CharFormat &)> &apply)
{
    Content &content = m_selection.m_document.m_content;
    // Touched paragraphs: from the one holding the start to the one holding the last selected
    // character (for an insertion point, the one holding it).
    const std::size_t last = m_selection.m_end > m_selection.m_start ? m_selection.m_end - 1 : m_selection.m_start;
    for (std::size_t cp = content.findMark(m_selection.m_start); cp != std::u16string::npos;
         cp = content.findMark(cp + 1)) {
        content.changeFormat(cp, cp + 1, apply);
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

void ParagraphFormat::setTabStops(std::vector<TabStop> stops)
{
    std::sort(stops.begin(), stops.end());
    const auto outside = [](const TabStop &stop) {
        return stop.position < 0 || stop.position > MaxTabPosition || static_cast<int>(stop.alignment) > 2;
    };
    const auto samePosition = [](const TabStop &a, const TabStop &b) { return a.position == b.position; };
    if (stops.size() > MaxTabStops || std::any_of(stops.begin(), stops.end(), outside) ||
        std::adjacent_find(stops.begin(), stops.end(), samePosition) != stops.end())
        raise(ErrorKind::ValueOutOfRange);
    forEachMark([&stops](CharFormat &mark) { mark.tabStops = stops; });
}

} // namespace Word
