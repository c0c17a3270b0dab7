#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace App {
class MessageBoxInterface;
} // namespace App
namespace Store {
class Connection;
} // namespace Store

namespace Register {

// The full name of an applicant as typed or stored.
struct FullName {
    QString family, name, otch;
};

// Whether two full names stand for the same person: surname, name and patronymic equal as the
// store compares names (letter case and ё/е ignored), blanks around each ignored.
bool sameFullName(const FullName &a, const FullName &b);

// An applicant already in the register under a full name.
struct StoredNamesake {
    std::int32_t kodId = 0;
    FullName fullName;
    QString facultet, spec; // empty when the code names nothing
    int score = 0;
};

// Every applicant of the whole register, other than `except`, whose full name is `fullName`, in
// key order. One query, served by the index on the lengths of the three names (lengths that
// letter case and ё/е never change, so the index means the same to every program that writes the
// file); the candidates it gives are then compared by the store's own folding. No typed text
// enters the query.
std::vector<StoredNamesake> findSamePerson(const Store::Connection &connection, const FullName &fullName,
                                           std::optional<std::int32_t> except = std::nullopt);

// The question asked before a second applicant of the same full name is stored: who is there
// already (names, faculty, specialty, score) and whether to store anyway.
QString samePersonQuestion(const std::vector<StoredNamesake> &namesakes);

// Asks that question when someone else already has the full name; "Нет" is the default answer.
// True when storing may go on: nobody else has the name, or the user answered "Да".
bool confirmSamePerson(App::MessageBoxInterface &box, const Store::Connection &connection, const FullName &fullName,
                       std::optional<std::int32_t> except = std::nullopt);

} // namespace Register
