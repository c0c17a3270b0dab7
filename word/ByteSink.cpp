/*
 * Appends integers, raw bytes and UTF-16 text to one growing vector, low byte first whatever the
 * machine's byte order. Padding counts from the start of that vector, so a writer that needs a
 * relative position adds its own start offset. The patching methods change bytes in place and
 * throw when the range is not yet written.
 */
#include "word/ByteSink.h"

#include <algorithm>
#include <stdexcept>

namespace Word {

void ByteSink::u16(std::uint16_t value)
{
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteSink::u32(std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void ByteSink::bytes(std::span<const std::uint8_t> data)
{
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
}

void ByteSink::utf16(std::u16string_view text)
{
    // Grows once and then fills in place, sparing a capacity check per byte.
    const std::size_t start = m_bytes.size();
    m_bytes.resize(start + 2 * text.size());
    std::uint8_t *out = m_bytes.data() + start;
    for (char16_t unit : text) {
        *out++ = static_cast<std::uint8_t>(unit);
        *out++ = static_cast<std::uint8_t>(unit >> 8);
    }
}

void ByteSink::alignTo(std::size_t alignment)
{
    const std::size_t rest = m_bytes.size() % alignment;
    if (rest != 0)
        zeros(alignment - rest);
}

void ByteSink::padTo(std::size_t minimum)
{
    if (m_bytes.size() < minimum)
        m_bytes.resize(minimum, 0);
}

void ByteSink::patchU16(std::size_t offset, std::uint16_t value)
{
    // The higher offset is checked first, so a bad one throws before either byte changes.
    m_bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
    m_bytes[offset] = static_cast<std::uint8_t>(value);
}

void ByteSink::overwrite(std::size_t offset, std::span<const std::uint8_t> data)
{
    if (offset + data.size() > m_bytes.size())
        throw std::out_of_range("ByteSink::overwrite past the end");
    std::copy(data.begin(), data.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace Word
