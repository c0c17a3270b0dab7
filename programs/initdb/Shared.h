#pragma once

// What every command of kerlan-initdb shares: its messages in the user's language, the one way a
// password is read, and how a command refuses arguments that do not fit.

#include "app/CommandLine.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace Tools {

// A message in the user's language, as the usage is: Russian for a Russian-speaking user, English
// otherwise.
std::string say(const QString &ru, const QString &en);

// Prints "kerlan-initdb: <what>" on standard error.
void complain(const std::string &what);

// Reads a password from standard input: one line, its line end dropped. On a terminal it asks
// for the password of `user` in the user's language and the typed characters are not echoed; from
// a pipe or a file nothing is asked. When no password comes, tells so on standard error, followed
// by `unchanged` (what was left as it was), and returns false.
bool readPassword(const QString &user, const App::Words &unchanged, std::string &password);

// Runs a command's work: a failure it raises is named on standard error, followed by `unchanged`
// (what was left as it was). The exit status: 0 done, 1 failed.
int runReporting(const std::function<void()> &work, const App::Words &unchanged);

// The last line of every failure of a command that works on files: they are as they were.
App::Words nothingChanged();
App::Words nothingChangedOnTheServer();

// Arguments that do not fit the command: main names them and exits with status 2.
struct UsageError {
    App::Words why;
};

// The whole number the option gives, within lo..hi; fallback when the option is not given.
// Raises UsageError with why when it is given but is not such a number.
long long numberOption(const App::CommandLine &line, const QString &name, long long lo, long long hi,
                       long long fallback, const App::Words &why);

// The option's value, which must not be empty when the option is given; raises UsageError with
// why when it is.
QString textOption(const App::CommandLine &line, const QString &name, const App::Words &why);

// Raises UsageError with why unless the command was given exactly `count` arguments besides its
// options.
void expectArguments(const App::CommandLine &line, qsizetype count, const App::Words &why);

// --applicants N and --seed S: how many demo applicants to make, and from which seed (0 and 0 when
// not given). Raises UsageError for a number out of range.
struct DemoApplicants {
    int count = 0;
    std::uint32_t seed = 0;
};
DemoApplicants demoApplicants(const App::CommandLine &line);

// The connection string of --server, for a command that names no program folder. Raises
// UsageError when a folder is given too or the string is empty.
std::string serverOption(const App::CommandLine &line);

} // namespace Tools
