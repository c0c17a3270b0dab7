#pragma once

// Qt-free: the store links it.

#include <memory>
#include <string>
#include <system_error>

namespace Platform {

// An advisory lock on a file, held for the object's lifetime and released when the process ends in
// any way (a crash too). Programs that use a register hold it shared; whatever must have the
// register to itself (a restore) takes it exclusive, and so fails while any program has it open.
class FileLock {
public:
    enum class Kind { Shared, Exclusive };

    // Takes the lock on path (created when missing) without waiting; null when another process
    // holds a lock that excludes it (heldElsewhere then set), or the file cannot be made or opened
    // (failure then holds why).
    static std::unique_ptr<FileLock> tryTake(const std::string &utf8Path, Kind kind, bool *heldElsewhere = nullptr,
                                             std::error_code *failure = nullptr);

    // Marks a file this process writes, for the object's lifetime, so that removeIfLeftover in any
    // process leaves it alone (a shared lock on the file; on Windows none is needed, as a file open
    // for writing cannot be removed). Null when the file cannot be opened.
    static std::unique_ptr<FileLock> markWriting(const std::string &utf8Path);
    // Removes a file that no process marks as being written (one a killed process left); false
    // when one does, or it cannot be removed.
    static bool removeIfLeftover(const std::string &utf8Path);

    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    FileLock() = default;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace Platform
