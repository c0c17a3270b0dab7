#pragma once

// Safety copies of a register file: consistent copies written with SQLite's online backup API
// while programs may be using the register, and a checked way to put one back.

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace Store {

// The folder the program keeps its safety copies in: backup/ in the program folder (the database
// lives in the program folder's data/).
std::string safetyCopiesFolder(const std::string &databasePath);

// The complete safety copies in folder, newest first (named pk_base-YYYYMMDD-HHMMSS.mdb by local
// date and time; a copy cut short never carries such a name).
std::vector<std::string> safetyCopies(const std::string &folder);

// How a written copy is checked before it takes its name: Full runs PRAGMA integrity_check (indexes
// against their tables too); Quick runs PRAGMA quick_check (the structure of every page), enough
// for the copy start-up makes of a register that passed its own check at open, at a tenth of the
// time.
enum class CopyCheck { Full, Quick };

// Writes a consistent copy of the database into folder (made when missing) and returns its path.
// The copy is written under a temporary name, checked, and only then takes its name; the
// database is only read. Refuses a folder that would put the copy over the database.
std::string writeSafetyCopy(const std::string &databasePath, const std::string &folder, std::time_t when,
                            CopyCheck check = CopyCheck::Full);

// Removes all but the newest keep copies of folder.
void pruneSafetyCopies(const std::string &folder, std::size_t keep);

// The copy the program makes on its own: when the database's copies folder holds none from the
// local date of now, writes one and keeps the newest keep. Returns the path written, or empty when
// today's copy was already there.
std::string dailySafetyCopy(const std::string &databasePath, std::time_t now, std::size_t keep = 14);

// Checks that a file is a whole, undamaged register (PRAGMA integrity_check, and every table of
// the register's schema is there); raises Store::Error naming what is wrong.
void checkRegisterFile(const std::string &path, CopyCheck check = CopyCheck::Full);

// Puts a copy back as the database after checking it. Refuses while any program has the register
// open; the database in its place is kept beside it as pk_base.mdb.before-restore-<time>.
// Returns the path the replaced database was kept under (empty when there was none).
std::string restoreSafetyCopy(const std::string &copyPath, const std::string &databasePath, std::time_t when);

// The lock every program holds (shared) while it has the register open.
std::string inUseLockPath(const std::string &databasePath);

} // namespace Store
