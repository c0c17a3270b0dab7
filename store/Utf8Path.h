#pragma once

// Internal to the store: file names travel as UTF-8 text; the file system wants a path object, and
// on Windows a narrow string would be read in the ANSI code page and miss Cyrillic folders.

#include <filesystem>
#include <string>

namespace Store {

inline std::filesystem::path utf8Path(const std::string &utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace Store
