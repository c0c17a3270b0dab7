/*
 * Turns a typed score into its stored 16-bit value.
 */
#include "register/ApplicantFields.h"

namespace Register {

std::optional<std::int16_t> parseScore(const QString &text)
{
    // Five digits keep value at 99999 or less, so int cannot overflow; 32768 fails the range
    // check, 00012 gives 12.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > kMaxScore)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

} // namespace Register
