// Prints this process's resident memory in bytes once an empty Qt main window is up: the floor a
// Qt Widgets program stands on, beside which register_bench counts the register window's memory.
// It links Qt Widgets alone, so that none of the program's own libraries is counted in the floor.
#include "programs/bench/ProcessMemory.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QCoreApplication::processEvents();
    std::printf("%zu\n", Bench::residentBytes());
    return 0;
}
