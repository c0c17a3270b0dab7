/*
 * Works out a result column's type from its declaration and converts values written to it.
 * fromDescription settles the kind and the length limit; convertForColumn then picks the
 * conversion by that kind and raises an error for a text over the limit. A declaration that
 * matches none of the known words leaves the kind at Any, and values pass unchanged.
 */
#include "store/ColumnInfo.h"

#include "store/Error.h"
#include "store/TextFold.h"

#include <algorithm>
#include <cstdlib>

namespace Store {

namespace {
// Counts the bytes that are not of the form 10xxxxxx, which is one per UTF-8 character: four
// Cyrillic letters take 8 bytes and count as 4.
std::size_t utf8Length(const std::string &s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
} // namespace

ColumnInfo ColumnInfo::fromDescription(const ColumnDescription &description)
{
    ColumnInfo info;
    info.name = description.name;
    info.table = description.table;
    info.origin = description.column;
    const std::string t = upperAscii(description.declaredType);
    // INT is looked for first, so a type naming both INT and CHAR becomes an integer.
    if (t.find("INT") != std::string::npos) {
        if (t.find("SMALLINT") != std::string::npos || t.find("TINYINT") != std::string::npos)
            info.kind = Kind::Int16;
        else if (t.find("BIGINT") != std::string::npos)
            info.kind = Kind::Int64;
        else
            info.kind = Kind::Int32;
    } else if (t.find("CHAR") != std::string::npos || t.find("TEXT") != std::string::npos ||
               t.find("CLOB") != std::string::npos) {
        info.kind = Kind::Text;
        // VARCHAR(50) gives 50, as strtoul stops at the closing bracket. With no digits after the
        // bracket it gives 0, which means no limit.
        const auto open = t.find('(');
        if (open != std::string::npos)
            info.maxLength = static_cast<std::size_t>(std::strtoul(t.c_str() + open + 1, nullptr, 10));
    } else if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
               t.find("DOUB") != std::string::npos) {
        info.kind = Kind::Real;
    }
    return info;
}

Value convertForColumn(const ColumnInfo &column, const Value &value)
{
    // Null goes back as it is for every kind, before any conversion is tried.
    if (value.isNull())
        return value;
    using Kind = ColumnInfo::Kind;
    switch (column.kind) {
    // The narrow conversion decides what fits; its result is then widened, so all three integer
    // kinds build their Value from 64 bits.
    case Kind::Int16:
        return Value(static_cast<std::int64_t>(value.toInt16()));
    case Kind::Int32:
        return Value(static_cast<std::int64_t>(value.toInt32()));
    case Kind::Int64:
        return Value(value.toInt64());
    case Kind::Real:
        return Value(value.toDouble());
    case Kind::Text: {
        std::string text = value.toText();
        if (column.maxLength > 0 && utf8Length(text) > column.maxLength)
            throw Error(ErrorNumber::ValueTooLong,
                        inRunLanguage("Текст длиннее, чем допускает поле " + column.name + " (" +
                                          std::to_string(column.maxLength) + " знаков).",
                                      "The text is longer than the field " + column.name + " allows (" +
                                          std::to_string(column.maxLength) + " characters)."),
                        "Kerlan.Store");
        return Value(std::move(text));
    }
    case Kind::Any:
        break;
    }
    return value;
}

} // namespace Store
