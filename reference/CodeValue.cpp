#include "reference/CodeValue.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace Reference {

namespace {
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

double numericValue(const QString &text)
{
    // Gather the characters that form the number into plain "±digits.digitsE±digits".
    std::string number;
    bool digits = false, point = false, exponent = false, exponentSign = false;
    for (const QChar c : text) {
        if (isBlank(c))
            continue;
        if (isDigit(c)) {
            number += static_cast<char>(c.unicode());
            if (!exponent)
                digits = true;
        } else if ((c == u'+' || c == u'-') && number.empty()) {
            number += static_cast<char>(c.unicode());
        } else if (c == u'.' && !point && !exponent) {
            number += '.';
            point = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && !exponent) {
            number += 'e';
            exponent = true;
        } else if ((c == u'+' || c == u'-') && exponent && !exponentSign && number.back() == 'e') {
            number += static_cast<char>(c.unicode());
            exponentSign = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    // An exponent without digits counts for nothing.
    while (!number.empty() && (number.back() == 'e' || number.back() == '+' || number.back() == '-'))
        number.pop_back();
    const char *begin = number.data();
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        // Too large for a number at all: the store refuses it as outside the column's range.
        return number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    return value;
}

} // namespace Reference
