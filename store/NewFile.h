#pragma once

// Internal to the store: the files SQLite is about to fill.

#include <filesystem>
#include <system_error>

namespace Store {

// SQLite makes a new database file with mode 0644 less the umask, whatever the umask allows, so in
// a program folder the committee's group shares (umask 007) a register would be writable by the
// clerk who made it alone. A file made here first, empty, gets what every other file of the user
// gets (0666 less the umask); SQLite then fills it and gives its journals the same mode. False
// where the file cannot be made (why, when given, then holds the system's cause).
bool createEmptyFile(const std::filesystem::path &path, std::error_code *why = nullptr);

} // namespace Store
