#pragma once

#include <ctime>
#include <string>

namespace TestSupport {

// Restores copy over database in a child process that kills itself (SIGKILL, as kill -9) before
// the restore's step-th step that changes a file. True when it was killed; false when the restore
// had fewer steps and ran to its end. POSIX only.
bool restoreKilledAtStep(const std::string &copy, const std::string &database, std::time_t when, int step);

} // namespace TestSupport
