#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Store {

struct ValueView;

// A field value: Null, an integer, a floating-point number or a text (UTF-8).
// The conversions raise Store::Error with the numbers callers tell apart: 94 for a Null read as a
// text or a number, 13 for a text that is not a number, 6 for a number outside the target type.
class Value {
public:
    enum class Type { Null, Integer, Real, Text };

    Value() = default;
    Value(std::int64_t v) : m_data(v) {}
    Value(int v) : m_data(std::int64_t{v}) {}
    Value(double v) : m_data(v) {}
    Value(std::string v) : m_data(std::move(v)) {}
    Value(const char *v) : m_data(std::string(v)) {}

    Type type() const noexcept { return static_cast<Type>(m_data.index()); }
    bool isNull() const noexcept { return type() == Type::Null; }
    // A temporary gives its text up rather than copying it (rs.field(i).toText()).
    std::string toText() const &;
    std::string toText() &&;
    std::int16_t toInt16() const;
    std::int32_t toInt32() const;
    std::int64_t toInt64() const;
    double toDouble() const;

    // Rounds a number to an integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4); the
    // integer readers (toInt16, toInt32, toInt64) round so before they check the range.
    static double roundHalfEven(double v);
    // Parses a whole text as a decimal number (blanks around it allowed); false when it is not one.
    static bool parseNumber(const std::string &text, double &out);

    // The value as a view: its text, when it has one, stays in this value.
    ValueView view() const noexcept;

    bool operator==(const Value &other) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string> m_data;
};

// A field value read where it is kept, without copying: a text is a view of the bytes there, valid
// while they stay (for a record set's row: until the record set moves, writes a row or closes).
struct ValueView {
    Value::Type type = Value::Type::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;

    // The value itself, for its conversions.
    Value toValue() const;
};

} // namespace Store
