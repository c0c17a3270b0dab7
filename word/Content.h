#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Word {

// Paragraph alignment values as Word's automation numbers them.
enum class Alignment : std::uint8_t { Left = 0, Centre = 1, Right = 2, Justify = 3 };

// Formatting carried by one character. Size and bold are character properties; the alignment and
// keep-with-next are paragraph properties and mean something only on a paragraph mark (the mark
// owns its paragraph's properties, as in Word).
struct CharFormat {
    std::uint16_t halfPoints = 24; // 12 pt, the Normal style's size
    bool bold = false;
    Alignment alignment = Alignment::Left;
    bool keepWithNext = false; // the paragraph stays on the page of the next one

    bool sameCharacterProperties(const CharFormat &other) const noexcept
    {
        return halfPoints == other.halfPoints && bold == other.bold;
    }
};

inline constexpr char16_t ParagraphMark = u'\r';

// The main text of a document with one CharFormat per character. Invariant: text ends with a
// paragraph mark (the document's final one) and format.size() == text.size().
struct Content {
    std::u16string text = std::u16string(1, ParagraphMark);
    std::vector<CharFormat> format = std::vector<CharFormat>(1);
};

} // namespace Word
