// What a notice to the other desks carries, written and read back.
#include "store/DeskNotices.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(DeskNotice, aPayloadNamesEachKindWithItsCountAndOneSaveAloneByItsWord)
{
    // A count of 1 is left out only when it is the notice's sole kind: {1, 0, 0} gives "add", but
    // {1, 1, 0} gives "add 1 change 1".
    const struct {
        int added, changed, deleted;
        const char *payload;
    } cases[] = {
        {0, 0, 0, ""},
        {1, 0, 0, "add"},
        {0, 1, 0, "change"},
        {0, 0, 1, "delete"},
        {0, 3, 0, "change 3"},
        {1, 1, 0, "add 1 change 1"},
        {2, 5, 1, "add 2 change 5 delete 1"},
    };
    for (const auto &c : cases) {
        Store::DeskNotice notice;
        notice.added = c.added;
        notice.changed = c.changed;
        notice.deleted = c.deleted;
        EXPECT_EQ(notice.payload(), c.payload);
        // Read into a fresh notice, because read() adds to the counts already there.
        Store::DeskNotice read;
        read.read(notice.payload());
        EXPECT_EQ(std::tuple(read.added, read.changed, read.deleted), std::tuple(c.added, c.changed, c.deleted))
            << c.payload;
    }
}

TEST(DeskNotice, countsHeardStopAtACeilingRatherThanWrapRound)
{
    Store::DeskNotice heard;
    // Three reads make 6000000000, beyond a 32-bit int, whose limit is 2147483647; a wrapped sum
    // could turn negative. The small count beside it must still add up exactly.
    for (int i = 0; i < 3; ++i)
        heard.read("add 2000000000 delete 1");
    EXPECT_GT(heard.added, 0);
    EXPECT_EQ(heard.deleted, 3);
    EXPECT_EQ(heard.other, 0);
}

} // namespace
