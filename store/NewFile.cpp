#include "store/NewFile.h"

#include <cerrno>
#include <fstream>

namespace Store {

bool createEmptyFile(const std::filesystem::path &path, std::error_code *why)
{
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The stream keeps no cause; the system's, read at once, is the open's.
    if (!out && why)
        *why = std::error_code(errno ? errno : EIO, std::generic_category());
    return static_cast<bool>(out);
}

} // namespace Store
