#include "store/TextFold.h"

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

char32_t foldChar(char32_t c)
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

} // namespace

std::u32string foldForCompare(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        out.push_back(foldChar(decodeOne(utf8, i)));
    return out;
}

bool likeMatch(std::string_view text, std::string_view pattern)
{
    const std::u32string t = foldForCompare(text);
    const std::u32string p = foldForCompare(pattern);
    // Greedy matching with backtracking to the last "%": linear in practice, no recursion.
    std::size_t ti = 0, pi = 0, starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'%') {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && p[pi] == t[ti]) {
            ++pi;
            ++ti;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

std::string lowerAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string upperAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace Store
