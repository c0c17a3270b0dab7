#pragma once

#include <string>

namespace Platform {

// Whether standard input is a terminal (a person typing) rather than a pipe or a file.
bool standardInputIsTerminal();

// Reads one line from standard input into line (without its line end, CR LF or LF). On a terminal
// it first shows prompt on standard error, and the typed characters are not echoed (echo is off
// before the prompt appears), so a password never shows on the screen or in a session log; from a
// pipe or a file nothing is shown. Returns false at the end of input.
bool readLineWithoutEcho(const std::string &prompt, std::string &line);

} // namespace Platform
