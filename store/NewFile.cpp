/*
 * Creates an empty file, or empties an existing one, reporting success.
 */
#include "store/NewFile.h"

#include <fstream>

namespace Store {

bool createEmptyFile(const std::filesystem::path &path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
}

} // namespace Store
