#pragma once

#include <QStringList>

namespace Platform {

// The program's command line as text, before any application object exists. On Windows it is read
// as UTF-16 from the system (argv there is in the ANSI code page and loses Cyrillic folder names).
QStringList commandLineArguments(int argc, char **argv);

} // namespace Platform
