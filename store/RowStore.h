#pragma once

// Internal to the store: the rows a record set has read, kept compactly. A register of 32,767
// applicants is read at every load and held all the time the program runs, so all rows lie end to
// end in one buffer, each value as a type byte and then its bytes (an integer in as few bytes as
// it needs, a text in place), about the size the database file gives them; a row is found through
// one offset. A changed row is written anew at the end; the space rows no longer use is taken back
// once it is more than half the buffer.

#include "store/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Store {

class RowStore {
public:
    explicit RowStore(std::size_t columns = 0) : m_columns(columns) {}
    // A copy holds the rows in a buffer of their size (a record set writing rows it shares).
    RowStore(const RowStore &other);
    RowStore &operator=(const RowStore &other);
    // What is moved from is left empty.
    RowStore(RowStore &&other) noexcept;
    RowStore &operator=(RowStore &&other) noexcept;

    std::size_t rowCount() const { return m_rows; }
    std::size_t columnCount() const { return m_columns; }

    Value value(std::size_t row, std::size_t column) const;
    std::vector<Value> row(std::size_t row) const;
    // The values of a row (views resized to the columns) as views of the bytes kept here: valid
    // until the rows change. Reading row after row into the same vector allocates nothing.
    void readRowViews(std::size_t row, std::vector<ValueView> &views) const;

    // A new last row is built value by value, its columns in order, and closed by endRow.
    void appendNull();
    void appendInteger(std::int64_t v);
    void appendReal(double v);
    void appendText(std::string_view text);
    void append(const Value &v);
    void endRow();
    void appendRow(const std::vector<Value> &values);
    // Gives back what the building reserved beyond the rows read.
    void shrinkToFit();

    void set(std::size_t row, std::size_t column, const Value &v);
    // The row's values all replaced (one per column), at its place.
    void replaceRow(std::size_t row, const std::vector<Value> &values);
    // A new row put before row at (rowCount() puts it last).
    void insertRow(std::size_t at, const std::vector<Value> &values);
    void erase(std::size_t row);

private:
    // Where the value of a column starts in the encoded row at offset.
    std::size_t find(std::size_t row, std::size_t column) const;
    std::size_t rowLength(std::size_t row) const;
    void encode(const Value &v);
    void beginRowIfNeeded();
    // Writes the values as a row at the end of the bytes without counting it among the rows, and
    // returns where it starts; on a failure nothing changes.
    std::uint32_t writeDetached(const std::vector<Value> &values);
    void compactIfWasteful();
    void compact();
    // Room for bytes more at the end of the rows (grown in doubling steps), and the new end once
    // they are written: a value costs one check and its bytes, not an append per byte.
    char *room(std::size_t bytes)
    {
        if (m_capacity - m_used < bytes)
            grow(bytes);
        return m_bytes.get() + m_used;
    }
    void commit(const char *end) { m_used = static_cast<std::size_t>(end - m_bytes.get()); }
    void grow(std::size_t bytes);
    void reallocate(std::size_t capacity);

    std::size_t m_columns;
    std::size_t m_rows = 0;
    std::vector<std::uint32_t> m_offsets; // where each row starts in m_bytes
    std::unique_ptr<char[]> m_bytes;      // the rows in [0, m_used), room after them
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
    std::size_t m_cellsInRow = 0; // values appended to the row being built
    std::size_t m_unused = 0;     // bytes of rows written anew or erased
};

} // namespace Store
