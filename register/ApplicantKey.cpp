/*
 * Maps 1-based rows to keys and back; sameApplicantRow joins both lookups to carry a row from one
 * record set to another.
 */
#include "register/ApplicantKey.h"

#include "store/Recordset.h"
#include "store/Value.h"

namespace Register {

namespace {
const char *const kKeyColumn = "kod_id";
}

int rowWithKey(const Store::Recordset &rs, const Store::Value &key)
{
    const int column = rs.fieldIndex(kKeyColumn);
    // Rows without a key must not match each other through a shared Null.
    if (column < 0 || key.isNull())
        return 0;
    for (int row = 0; row < rs.recordCount(); ++row)
        if (rs.cell(row, column) == key)
            return row + 1;
    return 0;
}

Store::Value keyAt(const Store::Recordset &rs, int row)
{
    const int column = rs.fieldIndex(kKeyColumn);
    if (column < 0 || row < 1 || row > rs.recordCount())
        return {};
    return rs.cell(row - 1, column);
}

int sameApplicantRow(const Store::Recordset &from, int row, const Store::Recordset &to)
{
    const Store::Value key = keyAt(from, row);
    if (key.isNull())
        return 0;
    // Past the end of `to` keyAt gives Null, so no range check is needed.
    if (keyAt(to, row) == key)
        return row;
    return rowWithKey(to, key);
}

} // namespace Register
