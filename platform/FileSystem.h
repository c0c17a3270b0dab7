#pragma once

// Qt-free: the store links it. What the file system does differently on each system: putting a
// file in another's place in one step, a file's identity, the words for a failed file operation.

#include <functional>
#include <string>
#include <system_error>

namespace Platform {

// Puts incoming in target's place and keeps what was at target as keptAs, so that target never
// goes missing: on Linux target and incoming trade places in one step (renameat2 with
// RENAME_EXCHANGE), then the old file takes keptAs; where the file system cannot trade, the old file
// gets keptAs as a second name (a hard link) and incoming replaces target in one rename; on Windows
// ReplaceFileW. Without a target, incoming takes its name. between runs after target holds the
// incoming file and before the old one has its kept name (tests stop there). Returns the failure,
// empty on success.
std::error_code replaceKeeping(const std::string &incoming, const std::string &target, const std::string &keptAs,
                               const std::function<void()> &between = {});

// Who a file is (device and file number), the same under any name it is renamed or linked to;
// empty when it cannot be read.
std::string fileIdentity(const std::string &path);

// Writes what the system holds of the file to its disk; false when that fails.
bool syncFile(const std::string &path);
// The same for the file's data and its size only (fdatasync), the least a durable write costs.
bool syncFileData(const std::string &path);

// Makes folder (and missing parents), giving each folder made the group, the set-group-ID bit and
// the owner's and group's permissions of the folder it is made in, so that a folder made by an administrator (root) for
// a committee's shared program folder stays writable for the committee's group. Returns the failure, empty on success.
std::error_code makeFolderLikeItsParent(const std::string &folder);

// The cause of a failed file operation in the run's words ("нет прав на запись", "permission
// denied", ...), the system's own text for the rest.
std::string fileErrorWords(const std::error_code &error);

// The owner, group and permissions of a file or folder, in the run's words for a message
// ("владелец root, группа kerlan, права 2755"); empty where the system has no such permissions (Windows).
std::string accessWords(const std::string &path);

// Who may write into a folder by its permissions, in the run's words for a message ("её владелец
// root и группа kerlan"); empty where the system has no such permissions (Windows).
std::string writersWords(const std::string &path);

// Whether a new file can be made in folder by this process (tried: a file made and removed);
// the failure in error.
bool canWriteInto(const std::string &folder, std::error_code &error);

} // namespace Platform
