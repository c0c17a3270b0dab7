#include "word/Content.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Word {

std::size_t Content::runAt(std::size_t cp) const
{
    // The last run starting at or before cp; runs[0] starts at 0. A document is written at its
    // end, so that is where to look first.
    const std::size_t last = runs.size() - 1;
    if (cp >= runs[last].start)
        return last;
    if (last > 0 && cp >= runs[last - 1].start)
        return last - 1;
    const auto after = std::upper_bound(runs.begin(), runs.end(), cp,
                                        [](std::size_t at, const FormatRun &run) { return at < run.start; });
    return static_cast<std::size_t>(std::distance(runs.begin(), after)) - 1;
}

std::size_t Content::findMark(std::size_t from) const
{
    // memchr finds the byte 0x0D of a mark at the speed of the machine's string functions; a
    // character that merely holds such a byte (U+0D0D, U+xx0D) is stepped over.
    static_assert(ParagraphMark == 0x0D);
    const char16_t *const chars = text.data();
    const std::size_t count = text.size();
    const auto *const bytes = reinterpret_cast<const unsigned char *>(chars);
    std::size_t at = from * sizeof(char16_t);
    const std::size_t end = count * sizeof(char16_t);
    while (at < end) {
        const void *hit = std::memchr(bytes + at, 0x0D, end - at);
        if (!hit)
            break;
        const auto byte = static_cast<std::size_t>(static_cast<const unsigned char *>(hit) - bytes);
        const std::size_t cp = byte / sizeof(char16_t);
        if (chars[cp] == ParagraphMark)
            return cp;
        at = byte + 1;
    }
    return std::u16string::npos;
}

std::size_t Content::split(std::size_t cp)
{
    if (cp >= text.size())
        return runs.size();
    const std::size_t r = runAt(cp);
    if (runs[r].start == cp)
        return r;
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, FormatRun{cp, runs[r].format});
    return r + 1;
}

void Content::mergeAround(std::size_t first, std::size_t last)
{
    const std::size_t from = first > 0 ? first - 1 : 0;
    const std::size_t to = std::min(last + 1, runs.size());
    std::size_t kept = from;
    for (std::size_t r = from + 1; r < to; ++r) {
        if (runs[r].format == runs[kept].format)
            continue;
        runs[++kept] = runs[r];
    }
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept) + 1, runs.begin() + static_cast<std::ptrdiff_t>(to));
}

void Content::insert(std::size_t at, std::u16string_view characters, const CharFormat &format)
{
    const std::size_t count = characters.size();
    if (count == 0)
        return;
    text.insert(at, characters);
    std::size_t r = runAt(at);
    std::size_t shiftFrom; // the first run that starts after the inserted characters
    if (runs[r].format == format) {
        shiftFrom = r + 1; // the run grows over them
    } else if (runs[r].start == at && r > 0 && runs[r - 1].format == format) {
        shiftFrom = r; // the previous run grows over them
    } else if (runs[r].start == at) {
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r), FormatRun{at, format});
        shiftFrom = r + 1;
    } else {
        // Inside a run of another format: it splits around them.
        const FormatRun tail{at, runs[r].format};
        runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, {FormatRun{at, format}, tail});
        shiftFrom = r + 2;
    }
    for (std::size_t i = shiftFrom; i < runs.size(); ++i)
        runs[i].start += count;
}

} // namespace Word
