#pragma once

#include "store/Connection.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Tools {

// kerlan-initdb --server CONNSTRING [--user NAME] [--applicants N --seed S | --from FOLDER]:
// creates Kerlan's tables and reference data in the empty database CONNSTRING names (libpq text
// without a password; the administrator's password from ~/.pgpass), the desks' group role and the
// login role NAME in it (its password from standard input), and either N demo applicants or a
// copy of FOLDER's register. One transaction: a failed run leaves the server as it was.
// Returns the exit status (0 done, 1 failed).
int setUpServer(const std::string &connection, const QString &user, int applicants, std::uint32_t seed,
                const QString &fromFolder);

// kerlan-initdb --log FOLDER | --log --server CONNSTRING [--applicant KEY]: prints who changed
// what, newest first. Returns the exit status.
int printHistory(const QString &folder, const std::string &server, std::optional<std::int32_t> key, std::ostream &out);

// The history as the tool prints it: one block per write, its lines indented.
std::string formatHistory(const std::vector<Store::ChangeRecord> &records);

} // namespace Tools
