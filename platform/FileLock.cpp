/*
 * Takes file locks without ever waiting, with flock on POSIX systems and LockFileEx on Windows.
 * The lock lives as long as the open descriptor or handle in the object, so the destructor only
 * has to close it. markWriting and removeIfLeftover work as a pair: the writer's shared lock makes
 * the remover's exclusive attempt fail.
 */
#include "platform/FileLock.h"

#ifdef _WIN32
#include <filesystem>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace Platform {

std::unique_ptr<FileLock> FileLock::tryTake(const std::string &utf8Path, Kind kind, bool *heldElsewhere,
                                            std::error_code *failure)
{
    // Cleared first, so a caller reusing its variables does not read an earlier result.
    if (heldElsewhere)
        *heldElsewhere = false;
    if (failure)
        failure->clear();
    std::unique_ptr<FileLock> lock(new FileLock);
#ifdef _WIN32
    const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
    // Sharing is allowed in full, so a second program gets as far as the lock and is refused
    // there, not at opening.
    HANDLE h =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (failure)
            *failure = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return nullptr;
    }
    OVERLAPPED at{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == Kind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (!LockFileEx(h, flags, 0, 1, 0, &at)) {
        // Kept before CloseHandle, which may change the last error.
        const DWORD error = GetLastError();
        if (heldElsewhere)
            *heldElsewhere = error == ERROR_LOCK_VIOLATION;
        if (failure)
            *failure = std::error_code(static_cast<int>(error), std::system_category());
        CloseHandle(h);
        return nullptr;
    }
    lock->m_handle = h;
#else
    const int fd = ::open(utf8Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (fd < 0) {
        if (failure)
            *failure = std::error_code(errno, std::generic_category());
        return nullptr;
    }
    if (::flock(fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        if (heldElsewhere)
            *heldElsewhere = error == EWOULDBLOCK;
        if (failure)
            *failure = std::error_code(error, std::generic_category());
        ::close(fd);
        return nullptr;
    }
    lock->m_fd = fd;
#endif
    return lock;
}

std::unique_ptr<FileLock> FileLock::markWriting(const std::string &utf8Path)
{
    std::unique_ptr<FileLock> lock(new FileLock);
#ifndef _WIN32
    // Without O_CREAT, so a missing file gives null and is not created.
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    lock->m_fd = fd;
#else
    (void)utf8Path;
#endif
    // On Windows the object holds no handle; it is returned non-null to mean success.
    return lock;
}

bool FileLock::removeIfLeftover(const std::string &utf8Path)
{
#ifdef _WIN32
    const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
    return DeleteFileW(path.c_str()) != 0;
#else
    const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool unused = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Unlinked while the exclusive lock is still held, so a markWriting tried at that moment gets
    // null.
    const bool removed = unused && ::unlink(utf8Path.c_str()) == 0;
    ::close(fd);
    return removed;
#endif
}

FileLock::~FileLock()
{
#ifdef _WIN32
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
#else
    // 0 is a valid descriptor, so -1 stands for none.
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

} // namespace Platform
