// Benchmark main for programs that drive real widgets: an offscreen QApplication unless another
// platform is asked for.
#include "testsupport/QtBenchMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace TestSupport {

namespace {
std::vector<std::function<void()>> &cleanups()
{
    static std::vector<std::function<void()>> registered;
    return registered;
}
} // namespace

void atQtBenchEnd(std::function<void()> cleanup)
{
    cleanups().push_back(std::move(cleanup));
}

} // namespace TestSupport

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto &registered = TestSupport::cleanups();
    while (!registered.empty()) {
        const std::function<void()> cleanup = std::move(registered.back());
        registered.pop_back();
        cleanup();
    }
    return 0;
}
