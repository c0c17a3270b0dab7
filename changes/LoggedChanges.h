#pragma once

#include "store/Value.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace Store {
class Connection;
} // namespace Store

namespace Changes {

// One column of a log entry's changes, as written: "column: old → new", each side "(пусто)" for
// Null and empty where the entry has no such side (an add has no old value, a delete no new one).
struct LoggedColumn {
    std::string column;
    std::string before, after;
};

// The lines of an entry's changes. A name may itself hold " → ": an add's line is split at its
// first arrow (nothing stands before it), a delete's at its last, a change's at its first.
std::vector<LoggedColumn> parseChanges(const std::string &changes, const std::string &action);

// A side of a line as the value it stands for: Null for "(пусто)", a number for the register's
// number columns, otherwise the text.
Store::Value loggedValue(const std::string &column, const std::string &side);

// The caption of a register column as the register window labels it ("kod_fac" is "Факультет");
// a column the register does not know keeps its name.
QString columnCaption(const std::string &column);

// The names the lists show for the register's codes: the faculties, the specialties (cipher and
// name, as the register's list shows them), the departments, the forms of study and payment and
// the order numbers, read from the reference tables at once.
class CodeNames {
public:
    CodeNames() = default;
    void load(const Store::Connection &connection);
    // A side of a logged line as the window shows it: a code by its name ("код 7 (нет в
    // справочнике)" when the list no longer has it), Null as "(пусто)", texts as written.
    QString shown(const std::string &column, const std::string &side) const;

private:
    std::map<std::string, std::map<std::int64_t, QString>> m_names; // column -> code -> name
};

} // namespace Changes
