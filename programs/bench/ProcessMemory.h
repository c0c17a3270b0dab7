#pragma once

#include <cstddef>

namespace Bench {

// The memory of this process that is resident in RAM now (not its peak), in bytes; 0 where the
// system does not tell.
std::size_t residentBytes();

} // namespace Bench
