/*
 * Checks that a wanted window size is centred with its frame in the screen's free area, and shrunk
 * where it does not fit.
 */
#include "app/Twips.h"

#include <gtest/gtest.h>

TEST(FittedToScreenTest, shouldKeepTheWholeWindowInsideTheScreensFreeArea)
{
    const QMargins frame(8, 32, 8, 8);
    const struct {
        const char *name;
        QSize wanted;
        QRect available;
        QRect expected;
    } cases[] = {
        {"room enough", {1280, 800}, {0, 0, 1920, 1040}, {320, 132, 1280, 800}},
        {"1366 x 768 with a task bar", {1280, 800}, {0, 0, 1366, 728}, {43, 32, 1280, 688}},
        {"narrow and low", {1280, 800}, {0, 0, 1024, 600}, {8, 32, 1008, 560}},
        {"second screen", {1280, 800}, {1920, 0, 1366, 728}, {1963, 32, 1280, 688}},
    };
    for (const auto &c : cases) {
        // Width on 1366: 1280 + 16 of frame leaves 70, so x = 35 + 8 = 43. Height: 728 - 40 = 688.
        const QRect placed = App::fittedToScreen(c.wanted, c.available, frame);
        EXPECT_EQ(placed, c.expected) << c.name;
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(frame))) << c.name;
    }
}
