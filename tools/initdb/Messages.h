#pragma once

#include <QString>

#include <string>

namespace Tools {

// A message in the user's language, as the usage is: Russian for a Russian-speaking user, English
// otherwise.
std::string say(const QString &ru, const QString &en);

// Reads the password of account `user` from standard input, prompting in the user's language
// (without echo on a terminal). When no password comes, tells so on standard error, followed by
// `unchanged` (what was left as it was), and returns false.
bool readPassword(const QString &user, const QString &unchangedRu, const QString &unchangedEn, std::string &password);

} // namespace Tools
