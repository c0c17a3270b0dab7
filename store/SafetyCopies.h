#pragma once

// Safety copies of a register file: consistent copies written with SQLite's online backup API
// while programs may be using the register, and a checked way to put one back.

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace Store {

// The folder the program keeps its safety copies in: backup/ in the program folder (the database
// lives in the program folder's data/).
std::string safetyCopiesFolder(const std::string &databasePath);

// Who made a copy: the program on its first start of a day (pk_base-YYYYMMDD-HHMMSS.mdb, pruned to
// the number the installation keeps), or an administrator by hand
// (pk_base-YYYYMMDD-HHMMSS-manual.mdb, kept until removed by hand). Times are local.
enum class CopyKind { Daily, ByHand };

// The complete safety copies in folder of both kinds, newest first (a copy cut short never carries
// such a name).
std::vector<std::string> safetyCopies(const std::string &folder);

// How a written copy is checked before it takes its name: Full runs PRAGMA integrity_check (indexes
// against their tables too); Quick runs PRAGMA quick_check (the structure of every page), enough
// for the copy start-up makes of a register that passed its own check at open, at a tenth of the
// time.
enum class CopyCheck { Full, Quick };

// Writes a consistent copy of the database into folder (made when missing, with the group and
// permissions of the folder it is made in) and returns its path. The copy is written under a
// temporary name (.partial), checked, and only then takes its name; the database is only read.
// Temporary files that no running copy is writing (left by a copy that was killed) are removed
// first. Refuses a folder that would put the copy over the database. Every failure names its
// cause: a register busy with another program's write, a folder that cannot be written and why.
std::string writeSafetyCopy(const std::string &databasePath, const std::string &folder, std::time_t when,
                            CopyCheck check = CopyCheck::Full, CopyKind kind = CopyKind::ByHand);

// Removes all but the newest keep daily copies of folder; copies made by hand stay.
void pruneSafetyCopies(const std::string &folder, std::size_t keep);

// The copy the program makes on its own: when the database's copies folder holds no daily copy
// from the local date of now, writes one and keeps the newest keep daily copies. Returns the path
// written, or empty when today's copy was already there.
std::string dailySafetyCopy(const std::string &databasePath, std::time_t now, std::size_t keep = 14);

// Checks that a file is a whole, undamaged register (PRAGMA integrity_check, and every table of
// the register's schema is there); raises Store::Error naming what is wrong.
void checkRegisterFile(const std::string &path, CopyCheck check = CopyCheck::Full);

// Puts a copy back as the database after checking it. Refuses while any program has the register
// open; the database in its place is kept beside it as pk_base.mdb.before-restore-<time>. The
// register never goes missing: the copy is written beside it in full, then takes its place in one
// step, and a record of the restore (pk_base.mdb.restore) lets finishInterruptedRestore complete
// a restore that was killed part-way. beforeEachStep runs before each step that changes a file
// (tests stop there). Returns the path the replaced database was kept under (empty when there was
// none).
std::string restoreSafetyCopy(const std::string &copyPath, const std::string &databasePath, std::time_t when,
                              const std::function<void()> &beforeEachStep = {});

// Completes a restore of databasePath that was cut short (its record is still there), or, when it
// was cut short before the copy was whole, removes what it left and keeps the register as it was.
// Returns what happened in words for the user, empty when there was no such restore (or a program
// has the register open, when nothing is touched). Raises Store::Error naming the interrupted
// restore when it cannot be completed.
std::string finishInterruptedRestore(const std::string &databasePath);

// The lock every program holds (shared) while it has the register open.
std::string inUseLockPath(const std::string &databasePath);

} // namespace Store
