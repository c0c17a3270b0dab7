#pragma once

#include <string>

namespace Store {

// The workgroup file holds the accounts that may open the database: one line per account with the
// user name and a salted, memory-hard hash of the password (never the password itself).
namespace Workgroup {

enum class HashCost { Interactive, Minimal };

// Writes a new workgroup file with one account. Refuses an existing file. Minimal cost is for test
// fixtures only: a hash that is quick to check.
void create(const std::string &path, const std::string &user, const std::string &password,
            HashCost cost = HashCost::Interactive);

// Adds an account to an existing workgroup file (one per clerk, so that the log names each). Refuses
// a user name the file holds already (letter case ignored); the file is replaced whole, so a
// failure leaves it as it was.
void addAccount(const std::string &path, const std::string &user, const std::string &password,
                HashCost cost = HashCost::Interactive);

// Checks an account; raises AuthFailed for an unknown user or a wrong password and ProviderError
// when the file is missing, unreadable or not a workgroup file. User names ignore letter case
// (Cyrillic too).
void verify(const std::string &path, const std::string &user, const std::string &password);

} // namespace Workgroup
} // namespace Store
