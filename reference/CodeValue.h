#pragma once

#include <QString>

namespace Reference {

// The number the leading part of a typed code forms, read leniently so that what users type into a
// code field (blanks, a trailing remark) still gives the code they meant:
// blanks (space, tab, line breaks) are skipped wherever they stand; then come an optional sign,
// digits with an optional decimal point, and an optional exponent (E or D, optional sign, digits).
// Reading stops at the first character that cannot continue the number; a text that does not
// begin with a number gives 0, and so does a number too small for a double. The store converts
// the result to the column's type (and refuses values outside it), so no range is checked here.
double numericValue(const QString &text);

} // namespace Reference
