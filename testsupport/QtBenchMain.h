#pragma once

// For benchmarks run by the widget benchmark main (QtBenchMain.cpp).

#include <functional>

namespace TestSupport {

// Runs cleanup after the last benchmark while the QApplication still exists: fixtures kept for the
// whole run that own widgets must go before it (after it, destroying a widget crashes the run).
// Cleanups run in the reverse order of their registration.
void atQtBenchEnd(std::function<void()> cleanup);

} // namespace TestSupport
