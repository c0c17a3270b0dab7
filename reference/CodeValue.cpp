#include "reference/CodeValue.h"

#include <algorithm>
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

// Whether a number that a double cannot hold ("±digits.digitsE±digits", its mantissa not zero) is
// too large rather than too small: the decimal order of its first significant digit plus its
// exponent.
bool beyondLargest(const std::string &number)
{
    const std::size_t e = number.find('e');
    const std::string mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    long long order =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    long long exponent = 0;
    if (e != std::string::npos) {
        for (const char c : number.substr(e + 1))
            if (c >= '0' && c <= '9')
                exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        if (number.find('-', e) != std::string::npos)
            exponent = -exponent;
    }
    return order + exponent > 0;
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
    if (error == std::errc::result_out_of_range) {
        // Too small for a double it is 0; too large for a number at all, the store refuses it as
        // outside the column's range.
        if (!beyondLargest(number))
            return 0.0;
        return number.front() == '-' ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    }
    return value;
}

} // namespace Reference
