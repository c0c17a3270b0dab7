/*
 * Wraps a name or a text in its quote mark and doubles each such mark inside, so the literal for
 * it's is 'it''s'.
 */
#include "store/Backend.h"

namespace Store {

namespace {
std::string quoted(const std::string &text, char mark)
{
    std::string out(1, mark);
    for (char c : text) {
        out += c;
        if (c == mark)
            out += mark;
    }
    return out + mark;
}
} // namespace

std::string quoteIdentifier(const std::string &name)
{
    return quoted(name, '"');
}

std::string quoteLiteral(const std::string &text)
{
    return quoted(text, '\'');
}

} // namespace Store
