#pragma once

namespace Store {
class Recordset;
class Value;
} // namespace Store

namespace Register {

// Finding an applicant by his key kod_id rather than by his place: the register's and the grid's
// rows are read at different moments, and a row that has left the current search since shifts the
// places of those after it. Rows are read in place; no record set moves.

// The 1-based row of rs that holds the applicant with this key, 0 when none or when the rows
// carry no key.
int rowWithKey(const Store::Recordset &rs, const Store::Value &key);

// The key of the applicant in the 1-based row of rs; Null when there is no such row or no key.
Store::Value keyAt(const Store::Recordset &rs, int row);

// The 1-based row of `to` holding the applicant of row `row` of `from`, 0 when `to` lacks him.
// The same row is tried first: normally both hold the same rows.
int sameApplicantRow(const Store::Recordset &from, int row, const Store::Recordset &to);

} // namespace Register
