#include "store/DeskNotices.h"

#include <charconv>
#include <vector>

namespace Store {

namespace {
constexpr int kCeiling = 1'000'000'000;

// The counts a notice can carry, in the order its payload names them.
int *kindCount(DeskNotice &notice, std::string_view word)
{
    return word == "add"      ? &notice.added
           : word == "change" ? &notice.changed
           : word == "delete" ? &notice.deleted
                              : nullptr;
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}
} // namespace

bool DeskNotice::count(std::string_view action)
{
    int *n = kindCount(*this, action);
    if (n)
        ++*n;
    return n != nullptr;
}

DeskNotice &DeskNotice::operator+=(const DeskNotice &more)
{
    // Held at a ceiling: a count past it tells a clerk nothing more, and must not wrap round.
    const auto add = [](int &to, int n) { to = n > kCeiling - to ? kCeiling : to + n; };
    add(added, more.added);
    add(changed, more.changed);
    add(deleted, more.deleted);
    add(other, more.other);
    return *this;
}

std::string DeskNotice::payload() const
{
    if (added + changed + deleted == 1)
        return added ? "add" : changed ? "change" : "delete";
    std::string text;
    const auto put = [&text](const char *word, int n) {
        if (n <= 0)
            return;
        if (!text.empty())
            text += ' ';
        text += word;
        text += ' ';
        text += std::to_string(n);
    };
    put("add", added);
    put("change", changed);
    put("delete", deleted);
    return text;
}

void DeskNotice::read(std::string_view payload)
{
    const std::vector<std::string_view> w = words(payload);
    if (w.size() == 1 && count(w[0]))
        return;
    // Counts in pairs; a payload not wholly of them is not taken in part, so nothing is counted twice
    // or made up.
    DeskNotice told;
    bool whole = !w.empty() && w.size() % 2 == 0;
    for (std::size_t i = 0; whole && i < w.size(); i += 2) {
        int *n = kindCount(told, w[i]);
        int value = 0;
        const auto [end, error] = std::from_chars(w[i + 1].data(), w[i + 1].data() + w[i + 1].size(), value);
        whole = n && error == std::errc() && end == w[i + 1].data() + w[i + 1].size() && value > 0 && *n == 0;
        if (whole)
            *n = value;
    }
    if (whole)
        *this += told;
    else
        ++other;
}

} // namespace Store
