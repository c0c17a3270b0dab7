/*
 * Checks how a Value becomes a number or text: the decimal sign stays a point under a locale that
 * uses a comma, and a failed conversion raises an Error whose number tells overflow, wrong type
 * and null apart.
 */
#include "store/Error.h"
#include "store/Value.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace Store;

namespace {

// The widget toolkit takes the user's locale for the C library at start-up on Unix; a Russian
// locale writes and reads numbers with a decimal comma.
class CommaLocale {
public:
    CommaLocale()
    {
        // A null name only asks for the current locale. The answer is copied because later
        // setlocale calls may overwrite the string returned.
        m_old = std::setlocale(LC_NUMERIC, nullptr);
        for (const char *name : {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "Russian_Russia.1251"})
            if (std::setlocale(LC_NUMERIC, name)) {
                m_active = true;
                break;
            }
    }
    // Also runs when an ASSERT leaves the test early, so later tests get the old locale back.
    ~CommaLocale() { std::setlocale(LC_NUMERIC, m_old.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_old;
    bool m_active = false;
};

TEST(ValueTest, numbersAreReadAndWrittenWithAPointWhateverTheLocale)
{
    const CommaLocale locale;
    // Without a comma locale the checks below would prove nothing, so the test fails instead of
    // passing.
    ASSERT_TRUE(locale.active()) << "no locale with a decimal comma is installed (Debian: locales-all)";
    EXPECT_EQ(Value("4.5").toDouble(), 4.5);
    EXPECT_EQ(Value("-1.25e2").toDouble(), -125.0);
    EXPECT_EQ(Value(4.5).toText(), "4.5");
    EXPECT_EQ(Value(0.1).toText(), "0.1");
    EXPECT_THROW(Value("4,5").toDouble(), Error);
}

TEST(ValueTest, conversionsRaiseTheNumbersCallersTellApart)
{
    struct Case {
        const char *name;
        Value value;
        // 0 means the conversion must succeed and give int16; otherwise int16 is not a result to
        // expect.
        std::int32_t int16Error;
        std::int16_t int16;
    } cases[] = {
        {"integer", Value(7), 0, 7},
        {"lowest 16-bit", Value(-32768), 0, -32768},
        {"highest 16-bit", Value(32767), 0, 32767},
        {"just above 16 bits", Value(32768), ErrorNumber::Overflow, 0},
        {"digit text", Value("250"), 0, 250},
        {"real rounds half to even", Value(3.5), 0, 4},
        {"non-number text", Value("abc"), ErrorNumber::TypeMismatch, 0},
        {"hexadecimal text is no number", Value("0x10"), ErrorNumber::TypeMismatch, 0},
        {"null", Value(), ErrorNumber::InvalidUseOfNull, 0},
    };
    for (const auto &c : cases) {
        try {
            EXPECT_EQ(c.value.toInt16(), c.int16) << c.name;
            // Reached only when nothing was thrown, so a case that expects an error fails here
            // even if the value returned happens to be 0.
            EXPECT_EQ(c.int16Error, 0) << c.name;
        } catch (const Error &e) {
            EXPECT_EQ(e.number(), c.int16Error) << c.name;
        }
    }
    EXPECT_EQ(Value(12).toText(), "12");
    EXPECT_EQ(Value(-3.0).toText(), "-3");
    EXPECT_EQ(Value(1.5).toText(), "1.5");
    EXPECT_THROW(Value().toText(), Error);
}

} // namespace
