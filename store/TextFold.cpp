#include "store/TextFold.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace Store {

namespace {

char32_t decodeOne(std::string_view s, std::size_t &i)
{
    const auto c0 = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) -> int {
        if (i + k >= s.size())
            return -1;
        const auto c = static_cast<unsigned char>(s[i + k]);
        return (c & 0xC0) == 0x80 ? (c & 0x3F) : -1;
    };
    if (c0 < 0x80) {
        i += 1;
        return c0;
    }
    if ((c0 & 0xE0) == 0xC0) {
        const int a = cont(1);
        if (a >= 0) {
            i += 2;
            return (char32_t(c0 & 0x1F) << 6) | char32_t(a);
        }
    } else if ((c0 & 0xF0) == 0xE0) {
        const int a = cont(1), b = cont(2);
        if (a >= 0 && b >= 0) {
            i += 3;
            return (char32_t(c0 & 0x0F) << 12) | (char32_t(a) << 6) | char32_t(b);
        }
    } else if ((c0 & 0xF8) == 0xF0) {
        const int a = cont(1), b = cont(2), c = cont(3);
        if (a >= 0 && b >= 0 && c >= 0) {
            i += 4;
            return (char32_t(c0 & 0x07) << 18) | (char32_t(a) << 12) | (char32_t(b) << 6) | char32_t(c);
        }
    }
    i += 1;
    return 0xDC00 + c0; // an invalid byte keeps its identity without matching a real letter
}

constexpr char32_t foldChar(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c == 0x401 || c == 0x451)
        return 0x435; // Ё, ё -> е
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // Historic and non-Russian Cyrillic letters come in capital/small pairs.
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF)) && c % 2 == 0)
        return c + 1;
    if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1)
        return c + 1;
    return c;
}

// The folded form of every code point a two-byte sequence can carry (decodeOne takes the
// overlong leads 0xC0 and 0xC1 too): Cyrillic, Greek and Latin-1 letters, nearly every byte of
// a Russian surname past the ASCII, fold by one look-up.
constexpr std::size_t kTwoByteCodes = 0x800;
constexpr auto kFoldTwoByte = [] {
    std::array<char16_t, kTwoByteCodes> folded{};
    for (std::size_t c = 0; c < kTwoByteCodes; ++c)
        folded[c] = static_cast<char16_t>(foldChar(static_cast<char32_t>(c)));
    return folded;
}();
static_assert(kFoldTwoByte[0x401] == 0x435 && kFoldTwoByte[0x42F] == 0x44F && kFoldTwoByte[0x7FF] == 0x7FF);

} // namespace

std::u32string foldForCompare(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        out.push_back(foldChar(decodeOne(utf8, i)));
    return out;
}

namespace {

// The next folded character of a text and the byte after it. ASCII, nearly every byte of a Latin
// text and the blanks and digits of any other, needs neither decoding nor the full table.
inline char32_t nextFolded(std::string_view s, std::size_t &i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return (c >= 'A' && c <= 'Z') ? char32_t(c + 32) : char32_t(c);
    }
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
        const auto next = static_cast<unsigned char>(s[i + 1]);
        if ((next & 0xC0) == 0x80) {
            i += 2;
            return kFoldTwoByte[(std::size_t(c & 0x1F) << 6) | (next & 0x3F)];
        }
    }
    return foldChar(decodeOne(s, i));
}

} // namespace

LikePattern::LikePattern(std::string_view pattern) : m_folded(foldForCompare(pattern))
{
    // The byte at which each character of the literal (as m_folded counts them) starts, and how far
    // into the pattern decoding has read by the end of each.
    std::vector<std::uint32_t> starts, reaches;
    std::size_t reach = 0;
    for (std::size_t i = 0; i < pattern.size() && pattern[i] != '%';) {
        const std::size_t start = i;
        decodeOne(pattern, i);
        // A character reads its own bytes; a malformed byte read up to three more.
        const bool malformed = i - start == 1 && static_cast<unsigned char>(pattern[start]) >= 0x80;
        reach = std::max(reach, malformed ? start + 4 : i);
        starts.push_back(static_cast<std::uint32_t>(start));
        reaches.push_back(static_cast<std::uint32_t>(reach));
    }
    m_literal = pattern.substr(0, pattern.find('%'));
    // Where matching resumes once a text shares its first s bytes with the literal: at the first
    // character whose decoding reads a byte beyond them.
    m_resume.reserve(m_literal.size() + 1);
    for (std::size_t s = 0; s <= m_literal.size(); ++s) {
        const auto pi = static_cast<std::size_t>(std::upper_bound(reaches.begin(), reaches.end(), s) - reaches.begin());
        m_resume.push_back({static_cast<std::uint32_t>(pi < starts.size() ? starts[pi] : m_literal.size()),
                            static_cast<std::uint32_t>(pi)});
    }
    // "%%" matches what "%" matches; a pattern ending in "%" matches as soon as what precedes it does.
    std::u32string squeezed;
    squeezed.reserve(m_folded.size());
    for (char32_t c : m_folded)
        if (c != U'%' || squeezed.empty() || squeezed.back() != U'%')
            squeezed.push_back(c);
    m_folded = std::move(squeezed);
}

bool LikePattern::matches(std::string_view text) const
{
    // Before its first "%" the pattern is matched character by character with no way back, so
    // the characters whose decoding reads only bytes the text shares with it match as they are.
    // The shared bytes are counted eight at a time, the first differing byte found from where
    // the two words differ.
    const std::size_t n = std::min(m_literal.size(), text.size());
    std::size_t shared = 0;
    for (std::uint64_t a = 0, b = 0; shared + 8 <= n; shared += 8) {
        std::memcpy(&a, m_literal.data() + shared, 8);
        std::memcpy(&b, text.data() + shared, 8);
        if (a != b) {
            if constexpr (std::endian::native == std::endian::little) {
                shared += static_cast<std::size_t>(std::countr_zero(a ^ b)) / 8;
                return matchesFrom(text, m_resume[shared].byte, m_resume[shared].character);
            }
            break;
        }
    }
    while (shared < n && m_literal[shared] == text[shared])
        ++shared;
    return matchesFrom(text, m_resume[shared].byte, m_resume[shared].character);
}

bool LikePattern::matchesFrom(std::string_view text, std::size_t ti, std::size_t pi) const
{
    const std::u32string &p = m_folded;
    const std::size_t pn = p.size();
    // Greedy matching with backtracking to the last "%": linear in practice, no recursion. The
    // text is folded one character at a time, only as far as the pattern needs, and never stored:
    // a restart after "%" decodes again from the byte after the last restart.
    std::size_t starP = std::u32string::npos, starT = 0;
    while (ti < text.size()) {
        if (pi < pn && p[pi] == U'%') {
            starP = pi++;
            if (pi == pn)
                return true;
            starT = ti;
            continue;
        }
        std::size_t next = ti;
        const char32_t t = nextFolded(text, next);
        if (pi < pn && p[pi] == t) {
            ++pi;
            ti = next;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            nextFolded(text, starT);
            ti = starT;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == U'%')
        ++pi;
    return pi == pn;
}

bool likeMatch(std::string_view text, std::string_view pattern)
{
    return LikePattern(pattern).matches(text);
}

int compareFolded(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextFolded(a, i);
        const char32_t y = nextFolded(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

std::string lowerAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string upperAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace Store
