#pragma once

namespace Store {
class Recordset;
class Value;
} // namespace Store

namespace Register {

// Finding an applicant by his key kod_id rather than by his place: the register's and the grid's
// rows are read at different moments, and a row that has left the current search since shifts the
// places of those after it. Rows are read in place; no record set moves.

// The applicants' key column.
inline constexpr const char *kKeyColumn = "kod_id";

// The 1-based row of rs that holds the applicant with this key, 0 when none, when the rows carry
// no key or the record set is closed.
int rowWithKey(const Store::Recordset &rs, const Store::Value &key);

// The key of the applicant in the 1-based row of rs; Null when there is no such row or no key,
// or the record set is closed.
Store::Value keyAt(const Store::Recordset &rs, int row);

// The 1-based place a row with this key takes among rows in ascending key order: the first row
// with a greater key, recordCount() + 1 when there is none (or no key column).
int placeInKeyOrder(const Store::Recordset &rs, const Store::Value &key);

// The 1-based row of `to` holding the applicant of row `row` of `from`, 0 when `to` lacks him.
// The same row is tried first: normally both hold the same rows.
int sameApplicantRow(const Store::Recordset &from, int row, const Store::Recordset &to);

} // namespace Register
