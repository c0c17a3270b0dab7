#include "store/Value.h"

#include "store/Error.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Store {

namespace {
const char *const kSource = "Kerlan.Store";

// The Null cases below call this without a break; since it cannot return, control never runs on
// into the Integer case.
[[noreturn]] void raise(std::int32_t number, const std::string &description)
{
    throw Error(number, description, kSource);
}

std::int64_t checkedRange(double v, double lo, double hi)
{
    const double r = Value::roundHalfEven(v);
    // Rounding has already happened, so the bounds apply to the whole number. A NaN compares false
    // with both bounds, so the isfinite test is what keeps it from the cast.
    if (!std::isfinite(r) || r < lo || r > hi)
        raise(ErrorNumber::Overflow,
              inRunLanguage("Переполнение: число вне допустимого диапазона.", "Overflow: the number is out of range."));
    return static_cast<std::int64_t>(r);
}
} // namespace

double Value::roundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode rounds halves to even
}

bool Value::parseNumber(const std::string &text, double &out)
{
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    // Blank text is not a number, and out stays untouched here as on every other false return.
    if (b == e)
        return false;
    std::string body = text.substr(b, e - b);
    // Only plain decimal notation: no hexadecimal, infinity or NaN spellings that strtod accepts.
    for (char c : body) {
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return false;
    }
    // Stored and typed numbers use a decimal point, while strtod reads the decimal separator of the
    // C library's current locale (a comma in a Russian one, which Qt installs on Unix).
    if (const char *point = std::localeconv()->decimal_point; point && std::string(point) != ".") {
        // The search resumes after the inserted separator. With a comma locale "1.5" becomes "1,5"
        // for strtod; a comma in the text itself was already refused above, whatever the locale.
        for (std::size_t at = body.find('.'); at != std::string::npos; at = body.find('.', at + std::strlen(point)))
            body.replace(at, 1, point);
    }
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(body.c_str(), &end);
    // strtod stops at the first character it cannot use: "1-2" ends after the 1 and "+" ends where
    // it began, so both are refused.
    if (end != body.c_str() + body.size() || end == body.c_str())
        return false;
    out = v;
    return true;
}

std::string Value::toText() &&
{
    // The moved-from value still reports Text, but its content is unspecified and must not be
    // relied on afterwards.
    if (auto *text = std::get_if<std::string>(&m_data))
        return std::move(*text);
    return static_cast<const Value &>(*this).toText();
}

std::string Value::toText() const &
{
    switch (type()) {
    case Type::Null:
        raise(ErrorNumber::InvalidUseOfNull,
              inRunLanguage("Недопустимое использование значения Null.", "Invalid use of Null."));
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_data));
    case Type::Real: {
        const double d = std::get<double>(m_data);
        // Whole numbers print as integers, 3.0 as "3", and the limit keeps the cast well inside
        // int64. 1e15 itself goes to to_chars and gives "1e+15".
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<std::int64_t>(d));
        // Fifteen significant digits with a decimal point, whatever the locale.
        char buf[64];
        // Fifteen digits hide binary noise: 0.1 + 0.2 prints as "0.3".
        const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
        return std::string(buf, written.ptr);
    }
    case Type::Text:
        return std::get<std::string>(m_data);
    }
    return {};
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Null:
        raise(ErrorNumber::InvalidUseOfNull,
              inRunLanguage("Недопустимое использование значения Null.", "Invalid use of Null."));
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_data));
    case Type::Real:
        return std::get<double>(m_data);
    case Type::Text: {
        double d = 0;
        if (!parseNumber(std::get<std::string>(m_data), d))
            raise(ErrorNumber::TypeMismatch, inRunLanguage("Несоответствие типа: текст не является числом.",
                                                           "Type mismatch: the text is not a number."));
        return d;
    }
    }
    return 0;
}

std::int64_t Value::toInt64() const
{
    // Returned directly, since a trip through double could lose digits above 2^53.
    if (type() == Type::Integer)
        return std::get<std::int64_t>(m_data);
    // The bounds lie just inside the int64 range (about 9.223e18): the largest int64 has no exact
    // double and would round up to 2^63, which cannot be cast.
    return checkedRange(toDouble(), -9.2e18, 9.2e18);
}

std::int32_t Value::toInt32() const
{
    if (type() == Type::Integer) {
        const auto v = std::get<std::int64_t>(m_data);
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            raise(ErrorNumber::Overflow, inRunLanguage("Переполнение: число вне допустимого диапазона.",
                                                       "Overflow: the number is out of range."));
        return static_cast<std::int32_t>(v);
    }
    return static_cast<std::int32_t>(checkedRange(toDouble(), -2147483648.0, 2147483647.0));
}

std::int16_t Value::toInt16() const
{
    if (type() == Type::Integer) {
        const auto v = std::get<std::int64_t>(m_data);
        if (v < -32768 || v > 32767)
            raise(ErrorNumber::Overflow, inRunLanguage("Переполнение: число вне допустимого диапазона.",
                                                       "Overflow: the number is out of range."));
        return static_cast<std::int16_t>(v);
    }
    // Halves at the edges go to the even neighbour: -32768.5 becomes -32768 and passes, while
    // 32767.5 becomes 32768 and raises Overflow.
    return static_cast<std::int16_t>(checkedRange(toDouble(), -32768.0, 32767.0));
}

ValueView Value::view() const noexcept
{
    ValueView view;
    view.type = type();
    switch (view.type) {
    case Type::Integer:
        view.integer = std::get<std::int64_t>(m_data);
        break;
    case Type::Real:
        view.real = std::get<double>(m_data);
        break;
    case Type::Text:
        // This points into the string inside m_data, so changing or destroying the Value leaves
        // the view dangling.
        view.text = std::get<std::string>(m_data);
        break;
    case Type::Null:
        break;
    }
    return view;
}

Value ValueView::toValue() const
{
    switch (type) {
    case Value::Type::Integer:
        return Value(integer);
    case Value::Type::Real:
        return Value(real);
    case Value::Type::Text:
        // The bytes are copied, so the result no longer depends on the storage the view pointed
        // to.
        return Value(std::string(text));
    case Value::Type::Null:
        break;
    }
    return Value();
}

} // namespace Store
