#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Word {

// Little-endian byte emitter every structure writer writes into. It only grows; patch*() fills in
// a value whose offset was remembered earlier (sizes known only after the data was written).
class ByteSink {
public:
    void u8(std::uint8_t value) { m_bytes.push_back(value); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void bytes(std::span<const std::uint8_t> data);
    // UTF-16LE code units, no terminator.
    void utf16(std::u16string_view text);
    void zeros(std::size_t count) { m_bytes.resize(m_bytes.size() + count, 0); }
    // Zero bytes until size() is a multiple of `alignment`.
    void alignTo(std::size_t alignment);
    // Zero bytes until size() is at least `minimum`.
    void padTo(std::size_t minimum);

    void patchU16(std::size_t offset, std::uint16_t value);
    // Replaces already written bytes from `offset` on.
    void overwrite(std::size_t offset, std::span<const std::uint8_t> data);

    std::size_t size() const noexcept { return m_bytes.size(); }
    void reserve(std::size_t capacity) { m_bytes.reserve(capacity); }
    const std::vector<std::uint8_t> &data() const noexcept { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace Word
