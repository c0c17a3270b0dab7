/*
 * Converts between applicants' keys and 1-based rows by reading cells in place. Cells are counted
 * from 0 and rows from 1, so the functions shift by one at the border, which leaves 0 free to mean
 * "not found".
 */
#include "register/ApplicantKey.h"

#include "store/Recordset.h"
#include "store/Value.h"

#include <cstdint>

namespace Register {

namespace {

// The key's column, -1 when the record set is closed or has none.
int keyColumn(const Store::Recordset &rs)
{
    return rs.state() == Store::Option::StateOpen ? rs.fieldIndex(kKeyColumn) : -1;
}

} // namespace

int rowWithKey(const Store::Recordset &rs, const Store::Value &key)
{
    const int column = keyColumn(rs);
    // A Null key is refused before the scan, so a row whose own key is empty is not taken for a
    // match.
    if (column < 0 || key.isNull())
        return 0;
    for (int row = 0; row < rs.recordCount(); ++row)
        if (rs.cell(row, column) == key)
            return row + 1;
    return 0;
}

Store::Value keyAt(const Store::Recordset &rs, int row)
{
    const int column = keyColumn(rs);
    if (column < 0 || row < 1 || row > rs.recordCount())
        return {};
    return rs.cell(row - 1, column);
}

int placeInKeyOrder(const Store::Recordset &rs, const Store::Value &key)
{
    const int column = keyColumn(rs);
    if (column < 0)
        return rs.state() == Store::Option::StateOpen ? rs.recordCount() + 1 : 1;
    const std::int64_t wanted = key.toInt64();
    int low = 0, high = rs.recordCount(); // the place lies in [low, high], 0-based
    while (low < high) {
        const int middle = low + (high - low) / 2;
        // Halving relies on ascending keys. Equal keys send the search right, so the place comes
        // after them: with keys 3, 5, 9 and 5 wanted, low goes 0 to 2, high 3 to 2, and the result
        // is 3.
        if (rs.cell(middle, column).toInt64() > wanted)
            high = middle;
        else
            low = middle + 1;
    }
    return low + 1;
}

int sameApplicantRow(const Store::Recordset &from, int row, const Store::Recordset &to)
{
    const Store::Value key = keyAt(from, row);
    if (key.isNull())
        return 0;
    if (keyAt(to, row) == key)
        return row;
    return rowWithKey(to, key);
}

} // namespace Register
