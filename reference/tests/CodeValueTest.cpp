/*
 * Checks that numericValue takes the number at the start of a text and stops at the first
 * character that cannot continue it. A table covers ordinary and odd spellings; a separate test
 * covers values too large for a double.
 */
#include "reference/CodeValue.h"

#include <gtest/gtest.h>

#include <cmath>

using Reference::numericValue;

namespace {
struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    const char *text;
    double value;
};

// Blanks are skipped even between digits, so "1 2\t3" gives 123; D works like E, so "2D3" gives
// 2000; a comma ends the number, so "3,5" gives 3.
const Case kCases[] = {
    {"digits", "12", 12},
    {"leadingBlank", " 12", 12},
    {"blanksInside", "1 2\t3", 123},
    {"trailingLetters", "12abc", 12},
    {"letters", "abc", 0},
    {"empty", "", 0},
    {"decimalPoint", "1.5", 1.5},
    {"leadingPoint", ".5", 0.5},
    {"secondPointStops", "1.2.3", 1.2},
    {"exponent", "1e2", 100},
    {"exponentD", "2D3", 2000},
    {"exponentSign", "25e-1", 2.5},
    {"exponentWithoutDigits", "7e", 7},
    {"exponentWithoutMantissa", "e5", 0},
    {"negative", "-3", -3},
    {"plus", "+4", 4},
    {"signAlone", "-", 0},
    {"signAfterDigits", "5-2", 5},
    {"comma", "3,5", 3},
    {"outside16Bits", "40000", 40000},
    {"tooSmallForAnyType", "1e-999", 0},
    {"tooSmallWithoutExponent",
     "-0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
     "00000000000000000000000000000000000000000000000000000000000000000000000000000000007",
     0},
};

class CodeValueTest : public ::testing::TestWithParam<Case> {};
} // namespace

TEST_P(CodeValueTest, shouldReadTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(numericValue(QString::fromUtf8(GetParam().text)), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, CodeValueTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CodeValueLimitTest, shouldGiveAnInfiniteValueForANumberTooLargeForAnyType)
{
    EXPECT_TRUE(std::isinf(numericValue(QStringLiteral("1e999"))));
    // Minus infinity satisfies this check, but so would any negative number.
    EXPECT_LT(numericValue(QStringLiteral("-1e999")), 0);
    // Large however small its exponent: 1e500.
    EXPECT_TRUE(std::isinf(numericValue(QStringLiteral("1") + QString(1000, u'0') + QStringLiteral("e-500"))));
}
