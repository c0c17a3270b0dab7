/*
 * Keeps rows as tagged, variable-length bytes in one growing buffer and decodes them on demand. A
 * row is appended cell by cell: the first cell records where the row starts, each cell writes its
 * tag and payload, and endRow counts the row. Replacing or inserting a row writes its bytes at the
 * end through writeDetached and then points an offset at them, so row order lives in m_offsets and
 * not in the buffer. Bytes of replaced and erased rows are tallied in m_unused until compact
 * copies the live rows into a new buffer. Decoding does no bounds checks and relies on each row
 * holding exactly m_columns well-formed values.
 */
#include "store/RowStore.h"

#include "store/Error.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace Store {

namespace {

// The type byte of a value; integers follow as zigzag varints (small magnitudes in one byte),
// reals as their eight bytes, texts as a varint length and the bytes.
enum Tag : std::uint8_t { TagNull = 0, TagInteger = 1, TagReal = 2, TagText = 3 };

// Offsets are 32 bits wide, so this limits where a row may start, not where its last byte may lie.
constexpr std::size_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();

// Writes v at out, which has room for ten bytes, and returns the end.
char *putVarint(char *out, std::uint64_t v)
{
    // Seven bits go out per byte, lowest first, with the high bit set while more follow: 300
    // becomes AC 02. A full 64-bit value takes ten bytes.
    while (v >= 0x80) {
        *out++ = static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<char>(v);
    return out;
}

constexpr std::size_t kMaxHead = 1 + 10; // a type byte and a varint

std::uint64_t getVarint(const char *in, std::size_t &p)
{
    std::uint64_t v = 0;
    // Undoes putVarint: AC 02 gives 44 + (2 << 7) = 300. The loop ends only at a byte below 0x80,
    // so p must stand at the start of a complete varint; it is left just past it.
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(in[p++]);
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (b < 0x80)
            return v;
    }
}

std::int64_t getInteger(const char *in, std::size_t &p)
{
    const std::uint64_t u = getVarint(in, p);
    // Undoes the zigzag. The low bit is the sign, and ~(u & 1) + 1 turns it into all zeros or all
    // ones: 5 gives 2 ^ all ones = -3, and 6 gives 3.
    return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
}

void skipValue(const char *in, std::size_t &p)
{
    // Must advance p by exactly as much as readValue does for the same tag, because find and
    // rowLength step over values with it.
    switch (static_cast<unsigned char>(in[p++])) {
    case TagInteger:
        while (static_cast<unsigned char>(in[p++]) >= 0x80) {
        }
        break;
    case TagReal:
        p += sizeof(double);
        break;
    case TagText: {
        const std::uint64_t length = getVarint(in, p);
        p += static_cast<std::size_t>(length);
        break;
    }
    // A null is its tag byte alone, already stepped over.
    default:
        break;
    }
}

Value readValue(const char *in, std::size_t &p)
{
    switch (static_cast<unsigned char>(in[p++])) {
    case TagInteger:
        return Value(getInteger(in, p));
    case TagReal: {
        std::uint64_t bits = 0;
        // The eight bytes can start at any position in the buffer, so they are copied out instead
        // of being read through a double pointer.
        std::memcpy(&bits, in + p, sizeof bits);
        p += sizeof bits;
        return Value(std::bit_cast<double>(bits));
    }
    case TagText: {
        const auto length = static_cast<std::size_t>(getVarint(in, p));
        Value v(std::string(in + p, length));
        p += length;
        return v;
    }
    default:
        return Value();
    }
}

[[noreturn]] void tooLarge()
{
    throw Error(ErrorNumber::ProviderError,
                inRunLanguage("Недостаточно памяти: набор записей слишком велик.",
                              "Out of memory: the record set is too large."),
                "Kerlan.Store");
}

} // namespace

RowStore::RowStore(const RowStore &other)
    : m_columns(other.m_columns), m_rows(other.m_rows), m_offsets(other.m_offsets), m_cellsInRow(other.m_cellsInRow),
      m_unused(other.m_unused)
{
    if (other.m_used > 0) {
        // The whole used range is copied, dead bytes included, so the copied offsets and m_unused
        // hold without adjustment.
        m_bytes = std::make_unique_for_overwrite<char[]>(other.m_used);
        std::memcpy(m_bytes.get(), other.m_bytes.get(), other.m_used);
    }
    m_capacity = m_used = other.m_used;
}

RowStore &RowStore::operator=(const RowStore &other)
{
    // The copy is completed in a temporary and then moved in, so a failed allocation leaves this
    // store as it was.
    if (this != &other)
        *this = RowStore(other);
    return *this;
}

RowStore::RowStore(RowStore &&other) noexcept
    : m_columns(other.m_columns), m_rows(std::exchange(other.m_rows, 0)), m_offsets(std::move(other.m_offsets)),
      m_bytes(std::move(other.m_bytes)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_used(std::exchange(other.m_used, 0)), m_cellsInRow(std::exchange(other.m_cellsInRow, 0)),
      m_unused(std::exchange(other.m_unused, 0))
{
    other.m_offsets.clear();
}

RowStore &RowStore::operator=(RowStore &&other) noexcept
{
    if (this != &other) {
        m_columns = other.m_columns;
        m_rows = std::exchange(other.m_rows, 0);
        m_offsets = std::move(other.m_offsets);
        // Offsets and row count must go to zero together, since compact walks the offsets and not
        // m_rows. The column count stays, so the emptied store can be filled again.
        other.m_offsets.clear();
        m_bytes = std::move(other.m_bytes);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_used = std::exchange(other.m_used, 0);
        m_cellsInRow = std::exchange(other.m_cellsInRow, 0);
        m_unused = std::exchange(other.m_unused, 0);
    }
    return *this;
}

std::size_t RowStore::find(std::size_t row, std::size_t column) const
{
    std::size_t p = m_offsets[row];
    // Values have no index of their own, so reaching column c means stepping over the c values
    // before it. With column equal to m_columns the result is the end of the row, which is what
    // rowLength uses.
    for (std::size_t c = 0; c < column; ++c)
        skipValue(m_bytes.get(), p);
    return p;
}

std::size_t RowStore::rowLength(std::size_t row) const
{
    return find(row, m_columns) - m_offsets[row];
}

Value RowStore::value(std::size_t row, std::size_t column) const
{
    std::size_t p = find(row, column);
    return readValue(m_bytes.get(), p);
}

std::vector<Value> RowStore::row(std::size_t row) const
{
    std::vector<Value> out;
    out.reserve(m_columns);
    std::size_t p = m_offsets[row];
    for (std::size_t c = 0; c < m_columns; ++c)
        out.push_back(readValue(m_bytes.get(), p));
    return out;
}

void RowStore::readRowViews(std::size_t row, std::vector<ValueView> &views) const
{
    views.resize(m_columns);
    const char *const in = m_bytes.get();
    std::size_t p = m_offsets[row];
    for (ValueView &view : views) {
        switch (static_cast<unsigned char>(in[p])) {
        case TagText: {
            ++p;
            const auto length = static_cast<std::size_t>(getVarint(in, p));
            view.type = Value::Type::Text;
            view.text = std::string_view(in + p, length);
            p += length;
            break;
        }
        case TagInteger:
            ++p;
            view.type = Value::Type::Integer;
            view.integer = getInteger(in, p);
            break;
        default:
            view = readValue(in, p).view(); // a real or a null: nothing of it stays in the rows
        }
    }
}

void RowStore::beginRowIfNeeded()
{
    // Only the first cell of a row goes on to record an offset; later cells are just counted.
    if (m_cellsInRow++ != 0)
        return;
    // Compaction has to happen here, between rows: compact measures each offset as a full row of
    // m_columns values, and a half-built row would be read past its end.
    if (m_used > kMaxOffset && m_unused > 0)
        compact();
    if (m_used > kMaxOffset)
        tooLarge();
    m_offsets.push_back(static_cast<std::uint32_t>(m_used));
}

void RowStore::reallocate(std::size_t capacity)
{
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_used > 0)
        std::memcpy(bytes.get(), m_bytes.get(), m_used);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

void RowStore::grow(std::size_t bytes)
{
    // Doubling keeps the number of copies low, and the second term covers one large value: with
    // capacity 4096 and 4000 used, 200 more bytes give 8192, while 10000 more give 14000.
    reallocate(std::max({m_capacity * 2, m_used + bytes, std::size_t{4096}}));
}

void RowStore::appendNull()
{
    beginRowIfNeeded();
    // room is called after beginRowIfNeeded, which may compact and so replace the buffer a pointer
    // would refer to.
    char *p = room(1);
    *p++ = static_cast<char>(TagNull);
    commit(p);
}

void RowStore::appendInteger(std::int64_t v)
{
    beginRowIfNeeded();
    char *p = room(kMaxHead);
    *p++ = static_cast<char>(TagInteger);
    const auto u = static_cast<std::uint64_t>(v);
    // Zigzag puts the sign in the low bit so small negatives stay short: -3 becomes 5 and 3
    // becomes 6. The shift is done unsigned, so the extreme values wrap without overflow.
    commit(putVarint(p, (u << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0)));
}

void RowStore::appendReal(double v)
{
    beginRowIfNeeded();
    char *p = room(1 + sizeof(double));
    *p++ = static_cast<char>(TagReal);
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::memcpy(p, &bits, sizeof bits);
    commit(p + sizeof bits);
}

void RowStore::appendText(std::string_view text)
{
    beginRowIfNeeded();
    // Reserves for the longest possible length prefix; commit then sets the real end, and the
    // surplus stays free. The buffer may move here, so text must not be a view into this same
    // store.
    char *p = room(kMaxHead + text.size());
    *p++ = static_cast<char>(TagText);
    p = putVarint(p, text.size());
    if (!text.empty())
        std::memcpy(p, text.data(), text.size());
    commit(p + text.size());
}

void RowStore::append(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Null:
        appendNull();
        break;
    case Value::Type::Integer:
        appendInteger(v.toInt64());
        break;
    case Value::Type::Real:
        appendReal(v.toDouble());
        break;
    case Value::Type::Text:
        appendText(v.toText());
        break;
    }
}

void RowStore::endRow()
{
    // Such a row still needs its offset, to keep one offset per counted row; its length is zero.
    if (m_cellsInRow == 0) // a row without columns
        beginRowIfNeeded();
    m_cellsInRow = 0;
    ++m_rows;
}

void RowStore::appendRow(const std::vector<Value> &values)
{
    // Missing trailing values are stored as Null, and values beyond the column count are ignored.
    for (std::size_t c = 0; c < m_columns; ++c)
        append(c < values.size() ? values[c] : Value());
    endRow();
}

void RowStore::shrinkToFit()
{
    m_offsets.shrink_to_fit();
    if (m_capacity != m_used)
        reallocate(m_used);
}

std::uint32_t RowStore::writeDetached(const std::vector<Value> &values)
{
    const std::size_t before = m_offsets.size();
    try {
        // The append calls register an offset as they would for a normal row; it is read and
        // dropped again below, leaving the row's place to the caller. No row may be under
        // construction when this is called.
        if (m_columns == 0)
            beginRowIfNeeded(); // a row without columns still has its place
        for (std::size_t c = 0; c < m_columns; ++c)
            append(c < values.size() ? values[c] : Value());
    } catch (...) {
        m_offsets.resize(before);
        m_cellsInRow = 0;
        throw;
    }
    const std::uint32_t offset = m_offsets.back();
    m_offsets.resize(before);
    m_cellsInRow = 0;
    return offset;
}

void RowStore::compactIfWasteful()
{
    // Both conditions must hold, so small stores are not copied for little gain: with 200,000
    // bytes used, 100,001 dead bytes trigger a compaction and 100,000 do not.
    if (m_unused > 65536 && m_unused > m_used / 2)
        compact();
}

void RowStore::set(std::size_t row, std::size_t column, const Value &v)
{
    // A new value may be encoded in a different length, so the whole row is decoded and written
    // again instead of being patched in place.
    std::vector<Value> values = this->row(row);
    values[column] = v;
    replaceRow(row, values);
}

void RowStore::replaceRow(std::size_t row, const std::vector<Value> &values)
{
    // Measured before the offset is redirected, as the old bytes can't be found afterwards. The
    // length stays right even if writeDetached compacts and moves the old row.
    const std::size_t oldLength = rowLength(row);
    // The row is written anew at the end; the old one stays where it is until that succeeded.
    const std::uint32_t offset = writeDetached(values);
    m_offsets[row] = offset;
    m_unused += oldLength;
    compactIfWasteful();
}

void RowStore::insertRow(std::size_t at, const std::vector<Value> &values)
{
    const std::uint32_t offset = writeDetached(values);
    // The bytes already lie at the end of the buffer; only the offset goes to the requested place,
    // and a position past the last row is taken as the end.
    m_offsets.insert(m_offsets.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_rows)), offset);
    ++m_rows;
}

void RowStore::erase(std::size_t row)
{
    // The length has to be taken while the row's offset still exists.
    m_unused += rowLength(row);
    m_offsets.erase(m_offsets.begin() + static_cast<std::ptrdiff_t>(row));
    --m_rows;
    compactIfWasteful();
}

void RowStore::compact()
{
    std::size_t total = 0;
    for (std::size_t r = 0; r < m_offsets.size(); ++r)
        total += rowLength(r);
    // Allocated before anything is changed, so a failure here leaves the store intact.
    auto bytes = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(total, 1));
    std::size_t used = 0;
    for (std::size_t r = 0; r < m_offsets.size(); ++r) {
        // The length is read before this row's offset is overwritten. Offsets of later rows still
        // refer to the old buffer, which is why m_bytes is swapped only after the loop.
        const std::size_t length = rowLength(r);
        std::memcpy(bytes.get() + used, m_bytes.get() + m_offsets[r], length);
        m_offsets[r] = static_cast<std::uint32_t>(used);
        used += length;
    }
    m_bytes = std::move(bytes);
    m_capacity = std::max<std::size_t>(total, 1);
    m_used = used;
    m_unused = 0;
}

} // namespace Store
