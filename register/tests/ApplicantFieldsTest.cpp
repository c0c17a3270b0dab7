// What a save accepts as a score.
#include "register/ApplicantFields.h"

#include <gtest/gtest.h>

namespace {

struct ScoreCase {
    const char *text;
    std::optional<std::int16_t> score;
};

TEST(ApplicantFields, scoreIsDigitsFromZeroTo32767)
{
    // An empty optional means refused; 32767 is the largest std::int16_t, so 32768 is the first
    // number out of range, while leading zeros are accepted.
    const ScoreCase cases[] = {
        {"0", 0},       {"101", 101}, {"007", 7},  {"32767", 32767}, {"32768", {}}, {"99999", {}},
        {"123456", {}}, {"", {}},     {"abc", {}}, {"12a", {}},      {"-5", {}},    {"+5", {}},
        {" 5", {}},     {"5 ", {}},   {"1.5", {}}, {"١٢", {}}, // Arabic-Indic digits
    };
    // The text is streamed so that a failure names its case.
    for (const ScoreCase &c : cases)
        EXPECT_EQ(Register::parseScore(QString::fromUtf8(c.text)), c.score) << c.text;
}

} // namespace
