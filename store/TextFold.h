#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Store {

// Folds a UTF-8 text for comparisons that ignore letter case: Latin, Latin-1, Greek and Cyrillic
// capitals become small letters, and "ё"/"Ё" become "е", since surnames are typed both ways.
// Invalid UTF-8 bytes are kept as they are.
std::u32string foldForCompare(std::string_view utf8);

// ASCII letters only, whatever the C library's locale: for names and keywords of the store's own
// (connection keys, column types, table and column names). Other bytes are kept as they are.
std::string lowerAscii(std::string s);
std::string upperAscii(std::string s);
// Whether two such names are the same, ASCII letter case ignored, without copying them.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// LIKE as the store matches it: "%" stands for any run of characters; every other character,
// "_" included, matches itself, letter case and "ё"/"е" ignored.
bool likeMatch(std::string_view text, std::string_view pattern);

// A LIKE pattern folded once, for matching it against many texts (a search walks the whole
// register). Matching allocates nothing, folds the text only as far as the pattern needs and stops
// at the first mismatch; the result is always that of likeMatch.
class LikePattern {
public:
    explicit LikePattern(std::string_view pattern);
    bool matches(std::string_view text) const;

private:
    // Matching from character pi of the folded pattern and byte ti of the text, nothing matched
    // against a "%" yet.
    bool matchesFrom(std::string_view text, std::size_t ti, std::size_t pi) const;

    std::u32string m_folded;
    // The pattern as written up to its first "%": a text that repeats those bytes matches them
    // without folding, as surnames typed as they are stored do.
    std::string m_literal;
    // For each count of bytes a text shares with m_literal, the byte and the character of the
    // folded pattern where matching goes on.
    struct Resume {
        std::uint32_t byte;
        std::uint32_t character;
    };
    std::vector<Resume> m_resume;
};

// Orders two texts as their folded forms compare (foldForCompare, code point by code point),
// without building them: negative, zero or positive.
int compareFolded(std::string_view a, std::string_view b);

} // namespace Store
