#pragma once

// What one notice to the other desks of a register on a server tells: how many applicants the
// sending desk added, changed and deleted. A desk sends at most one notice per kTellInterval; the
// saves made meanwhile are counted and go out together in the next one. The payload names each
// kind with its count ("add 2 change 5 delete 1"); one save alone is its single word ("add"), as
// desks of an earlier release send and read it, so they still hear the most common notice.

#include <chrono>
#include <string>
#include <string_view>

namespace Store {

// The longest a desk holds its saves' counts back from the other desks.
inline constexpr std::chrono::milliseconds kTellInterval{1000};

struct DeskNotice {
    int added = 0, changed = 0, deleted = 0;
    int other = 0; // notices that told nothing this release counts (a newer release's, a stranger's)

    bool any() const { return added + changed + deleted > 0; }
    // Counts one save of the kind ("add", "change" or "delete"); false for any other word.
    bool count(std::string_view action);
    DeskNotice &operator+=(const DeskNotice &more);
    // The payload of a notice telling these counts (empty when there are none).
    std::string payload() const;
    // Counts a received payload: the single word or the counts. Anything else counts as other.
    void read(std::string_view payload);
};

} // namespace Store
