/*
 * Asks the operating system for the resident size of the calling process, with one branch for each
 * platform and 0 on failure.
 */
#include "programs/bench/ProcessMemory.h"

#if defined(_WIN32)
#include <psapi.h>
#include <windows.h>
#elif defined(__linux__)
#include <fstream>
#include <unistd.h>
#endif

namespace Bench {

std::size_t residentBytes()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return counters.WorkingSetSize;
    return 0;
#elif defined(__linux__)
    // statm: total and resident size in pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    // With pages of 4096 bytes, a resident count of 1500 gives 6,144,000.
    if (statm >> total >> resident)
        return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return 0;
#else
    return 0;
#endif
}

} // namespace Bench
