// Prints this process's resident memory in bytes once the register window is up, loaded from the
// program folder FOLDER (a test database). It links every library the program links, so that the
// figure carries the same shared libraries the program maps at start. register_bench runs it, so
// that each figure comes from a fresh process.
#include "app/MessageBox.h"
#include "app/ProgramState.h"
#include "programs/bench/ProcessMemory.h"
#include "register/MainWindow.h"
#include "store/testing/TestDatabase.h"
#include "testsupport/SilentMessageBox.h"

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <memory>

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("register")) {
        const std::filesystem::path folder(args[2].toStdU16String());
        App::ProgramState state;
        state.cnBase.setMode(Store::Option::ModeReadWrite);
        state.cnBase.setCursorLocation(Store::Option::UseClient);
        state.cnBase.open(TestSupport::connectionTextFor(folder / "data" / "pk_base.mdb", folder / "system.mdw"),
                          TestSupport::TestDatabase::user(), TestSupport::TestDatabase::password(),
                          Store::Option::Unspecified);
        TestSupport::SilentMessageBox box{App::MsgAnswer::No};
        Register::MainWindow window(state, box);
        window.loadWindow();
        window.show();
        QCoreApplication::processEvents();
        std::printf("%zu\n", Bench::residentBytes());
        std::fflush(stdout);
        // To look at the mapped libraries of a loaded process (e.g. /proc/PID/smaps).
        if (qEnvironmentVariableIsSet("KERLAN_PROBE_PAUSE"))
            QThread::sleep(qEnvironmentVariableIntValue("KERLAN_PROBE_PAUSE"));
        return box.shown == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: register_memory_probe register FOLDER\n");
    return 2;
}
