/*
 * Picks each message in Russian or English through App::Words and returns it as a std::string; the
 * password prompt and its failure message are both built that way.
 */
#include "Messages.h"

#include "app/CommandLine.h"
#include "platform/Terminal.h"

#include <iostream>

namespace Tools {

std::string say(const QString &ru, const QString &en)
{
    return App::Words{ru, en}.text().toStdString();
}

bool readPassword(const QString &user, const QString &unchangedRu, const QString &unchangedEn, std::string &password)
{
    const bool gotLine = Platform::readLineWithoutEcho(
        say(QStringLiteral("Пароль для %1: ").arg(user), QStringLiteral("Password for %1: ").arg(user)), password);
    // An empty line counts as no password, the same as a failed read.
    if (gotLine && !password.empty())
        return true;
    std::cerr << "kerlan-initdb: "
              << say(QStringLiteral("со стандартного ввода не получен пароль; ") + unchangedRu,
                     QStringLiteral("no password on standard input; ") + unchangedEn)
              << "\n";
    return false;
}

} // namespace Tools
