/*
 * Gathers the program's arguments as Unicode text, from the system's wide command line on Windows
 * and from argv elsewhere.
 */
#include "platform/Arguments.h"

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#endif

namespace Platform {

QStringList commandLineArguments(int argc, char **argv)
{
    QStringList list;
#ifdef Q_OS_WIN
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            list << QString::fromWCharArray(wide[i]);
        LocalFree(wide);
        return list;
    }
#endif
    // On Windows this is reached only when the system could not split the line.
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace Platform
