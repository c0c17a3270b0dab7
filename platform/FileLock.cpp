/*
 * Takes a shared or exclusive file lock without waiting, through LockFileEx on Windows and flock
 * elsewhere. tryTake opens or creates the file and then locks it; the handle passes to the
 * returned object only once the lock is held. From then on the destructor closes it, which
 * releases the lock, while a failed attempt closes it on the spot.
 */
#include "platform/FileLock.h"

#ifdef _WIN32
#include <windows.h>
#include <filesystem>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace Platform {

std::unique_ptr<FileLock> FileLock::tryTake(const std::string &utf8Path, Kind kind, bool *heldElsewhere)
{
    if (heldElsewhere)
        *heldElsewhere = false;
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<FileLock> lock(new FileLock);
#ifdef _WIN32
    const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    OVERLAPPED at{};
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == Kind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    // Locks one byte at offset 0, which Windows allows even in an empty file.
    if (!LockFileEx(h, flags, 0, 1, 0, &at)) {
        if (heldElsewhere)
            *heldElsewhere = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(h);
        return nullptr;
    }
    lock->m_handle = h;
#else
    const int fd = ::open(utf8Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        // errno is read before close, which may overwrite it.
        if (heldElsewhere)
            *heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return nullptr;
    }
    lock->m_fd = fd;
#endif
    return lock;
}

FileLock::~FileLock()
{
#ifdef _WIN32
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
#else
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

} // namespace Platform
