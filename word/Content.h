#pragma once

#include "word/PageSetup.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Word {

// Paragraph alignment values as Word's automation numbers them.
enum class Alignment : std::uint8_t { Left = 0, Centre = 1, Right = 2, Justify = 3 };

// How text after a tab lines up at its stop, numbered as Word's automation numbers them: text
// starts at a left stop, is centred on a centre stop, ends at a right stop (columns of numbers).
enum class TabAlignment : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

struct TabStop {
    std::int16_t position; // twips from the left margin
    TabAlignment alignment = TabAlignment::Left;
    auto operator<=>(const TabStop &) const = default;
};

// Word's limits of a paragraph's own tab stops: at most 64, within 22 inches of the margin.
inline constexpr std::size_t MaxTabStops = 64;
inline constexpr std::int16_t MaxTabPosition = 31680;

// Formatting carried by one character. Size and bold are character properties; the alignment,
// keep-with-next and tab stops are paragraph properties and mean something only on a paragraph
// mark (the mark owns its paragraph's properties, as in Word).
struct CharFormat {
    std::uint16_t halfPoints = 24; // 12 pt, the Normal style's size
    bool bold = false;
    Alignment alignment = Alignment::Left;
    bool keepWithNext = false; // the paragraph stays on the page of the next one
    // The paragraph's tab stops in increasing position; past the last one (and without any) tabs
    // fall on the document's default stops (every 1.25 cm).
    std::vector<TabStop> tabStops{};

    bool sameCharacterProperties(const CharFormat &other) const noexcept
    {
        return halfPoints == other.halfPoints && bold == other.bold;
    }
    bool sameParagraphProperties(const CharFormat &other) const noexcept
    {
        return alignment == other.alignment && keepWithNext == other.keepWithNext && tabStops == other.tabStops;
    }
    bool operator==(const CharFormat &) const = default;
};

inline constexpr char16_t ParagraphMark = u'\r';

// Characters from start up to the next run's start (or the end of the text) share one format.
struct FormatRun {
    std::size_t start;
    CharFormat format;
    bool operator==(const FormatRun &) const = default;
};

// The main text of a document and the format of each of its characters, kept as runs: an export
// writes millions of characters in a few hundred runs of equal formatting, so an insertion or a
// change of format costs the runs it touches, not its characters.
//
// Invariant: text ends with a paragraph mark (the document's final one); runs start at 0, in
// increasing order, each before the end of the text, and neighbouring runs differ in format.
struct Content {
    std::u16string text = std::u16string(1, ParagraphMark);
    std::vector<FormatRun> runs = {FormatRun{0, CharFormat{}}};
    PageSetup page;

    // The run holding character cp (cp < text.size()).
    std::size_t runAt(std::size_t cp) const;
    const CharFormat &formatAt(std::size_t cp) const { return runs[runAt(cp)].format; }

    // The first paragraph mark at or after from, npos when there is none.
    std::size_t findMark(std::size_t from) const;

    // Inserts characters before position at (at < text.size()), all in one format.
    void insert(std::size_t at, std::u16string_view characters, const CharFormat &format);

    // Applies change(CharFormat &) to the format of every character of [from, to).
    template <class Change> void changeFormat(std::size_t from, std::size_t to, Change &&change)
    {
        if (from >= to)
            return;
        // Most changes give characters the format they already have (each line of an export is
        // set to the size it was inserted with): inside one run, that changes nothing.
        const std::size_t holding = runAt(from);
        if (holding + 1 == runs.size() || runs[holding + 1].start >= to) {
            CharFormat changed = runs[holding].format;
            change(changed);
            if (changed == runs[holding].format)
                return;
        }
        const std::size_t first = split(from);
        const std::size_t last = split(to); // the first run after the range
        for (std::size_t r = first; r < last; ++r)
            change(runs[r].format);
        mergeAround(first, last);
    }

private:
    // Makes a run start at cp (cp <= text.size()) and returns its index (runs.size() at the end).
    std::size_t split(std::size_t cp);
    // Joins neighbours of equal format among the runs first - 1 .. last.
    void mergeAround(std::size_t first, std::size_t last);
};

} // namespace Word
