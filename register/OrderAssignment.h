#pragma once

#include "app/LookupList.h"
#include "store/Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Store {
class Connection;
} // namespace Store
namespace App {
class MessageBoxInterface;
} // namespace App

namespace Register {

// Giving many applicants one enrolment-order number at once, without widgets. The applicants are
// those of the register's current query, read once when the list is loaded; each can be ticked.
// The assignment is one transaction that follows the store's optimistic rule for all of them: if
// any ticked applicant was changed or deleted elsewhere since the list was read, nobody is
// changed and those applicants are named.
class OrderAssignment {
public:
    struct Applicant {
        std::int32_t kodId = 0;
        QString fullName;
        std::optional<std::int16_t> kodIdp;
        bool ticked = true;
        std::vector<Store::Value> row; // every column as read, for the optimistic check
    };
    struct Result {
        int changed = 0;              // applicants given the number
        QStringList changedElsewhere; // full names of applicants changed meanwhile (nothing written)
    };

    // Reads the applicants of `sqlAbitur`, every one ticked. Failures pass on.
    void load(const Store::Connection &connection, const QString &sqlAbitur);
    // Reads the applicants of the last load again, as stored now, each keeping his tick: the
    // clerk's choice of whom to give the number is not lost. An applicant new to the list comes
    // unticked, so that nobody the clerk has not looked at gets the number.
    void reload(const Store::Connection &connection);

    const std::vector<Applicant> &applicants() const { return m_applicants; }
    void setTicked(std::size_t index, bool ticked);
    void tickAll(bool ticked);
    int tickedCount() const;
    // How many ticked applicants do not have the number yet: those the assignment changes.
    int changeCount(std::int16_t kodIdp) const;

    // Gives the ticked applicants the number, in one transaction. A store failure passes on with
    // nothing written; applicants changed elsewhere are returned, with nothing written either.
    // After a write the list holds the new numbers.
    Result assign(Store::Connection &connection, std::int16_t kodIdp);
    // "Назначить" as the user meets it: says so when no order is chosen (nullopt) or nobody would
    // change, asks before writing, writes, and tells how it ended; a store failure or an applicant
    // changed elsewhere leaves everybody as they were. After a refusal because of applicants
    // changed elsewhere the list is read again (reload): assigning from the list as first read
    // could only be refused again. `number` is the order as its list shows it; `listChanged` runs
    // once the list holds new values (numbers stored, or the list read again), before that is told
    // (the window shows them first). True when numbers were stored.
    bool assignAsked(Store::Connection &connection, App::MessageBoxInterface &box, std::optional<std::int16_t> kodIdp,
                     const QString &number, const std::function<void()> &listChanged = {});

    // An applicant's line in the list: his full name and his order's number as the order list
    // names it, or "без приказа".
    static QString lineOf(const Applicant &applicant, const App::LookupList &orders);
    // "Отмечено: N из M; номер изменится у K." for the order chosen (none chosen: K is 0).
    QString countCaption(std::optional<std::int16_t> kodIdp) const;

private:
    std::vector<Applicant> m_applicants;
    std::vector<std::string> m_columns;
    QString m_query; // of the last load
    int m_kodIdColumn = -1;
    int m_kodIdpColumn = -1;
};

} // namespace Register
