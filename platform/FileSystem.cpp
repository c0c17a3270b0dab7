/*
 * Does the file work that differs between Windows, Linux and other POSIX systems, taking names as
 * UTF-8 strings; the branches are chosen at compile time and no state is kept between calls.
 * Failures come back as an error_code, an empty string or false. An error_code from
 * replaceKeeping, makeFolderLikeItsParent or canWriteInto can go to fileErrorWords for a message,
 * and accessWords and writersWords add what the owner and mode bits say about the path.
 */
#include "platform/FileSystem.h"

#include "errors/Language.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Platform {

namespace fs = std::filesystem;

namespace {
fs::path pathOf(const std::string &utf8)
{
    // A char8_t string is always read as UTF-8; from a plain char string Windows would decode the
    // name in its active code page and spoil Cyrillic.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

#ifndef _WIN32
// The names of a file's owner and group (their numbers where the system has no name for them).
std::pair<std::string, std::string> ownerAndGroup(const struct stat &st)
{
    std::string owner = std::to_string(st.st_uid), group = std::to_string(st.st_gid);
    // The name lies in storage the library uses again, so it is copied at once. A null result
    // leaves the number set above.
    if (const passwd *pw = ::getpwuid(st.st_uid))
        owner = pw->pw_name;
    if (const struct group *gr = ::getgrgid(st.st_gid))
        group = gr->gr_name;
    return {owner, group};
}
#endif

// Must run straight after the failed call, as a later call may overwrite the code. The category
// differs by system, and fileErrorWords picks its table by it.
std::error_code lastError()
{
#ifdef _WIN32
    return {static_cast<int>(GetLastError()), std::system_category()};
#else
    return {errno, std::generic_category()};
#endif
}
} // namespace

std::error_code replaceKeeping(const std::string &incoming, const std::string &target, const std::string &keptAs,
                               const std::function<void()> &between)
{
    std::error_code ec;
    const bool replacing = fs::exists(pathOf(target), ec);
#ifdef _WIN32
    if (!replacing) {
        fs::rename(pathOf(incoming), pathOf(target), ec);
        return ec;
    }
    // One call: the old file takes its kept name and the incoming one the target's.
    const fs::path in = pathOf(incoming), to = pathOf(target), kept = pathOf(keptAs);
    // The flag lets the replacement go on when the old file's attributes or access list cannot be
    // merged into the new one.
    if (!ReplaceFileW(to.c_str(), in.c_str(), kept.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return lastError();
    if (between)
        between();
    return {};
#else
    if (!replacing) {
        if (::rename(incoming.c_str(), target.c_str()) != 0)
            return lastError();
        return {};
    }
#ifdef __linux__
    // After the exchange target is already the new file and the old one sits under incoming's
    // name. An error from the rename below therefore comes back with the new file in place, not
    // with the old state restored.
    if (::renameat2(AT_FDCWD, incoming.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        if (between)
            between();
        // The old file now has the incoming one's name; it takes its kept name.
        if (::rename(incoming.c_str(), keptAs.c_str()) != 0)
            return lastError();
        return {};
    }
    // These three codes are taken to mean that the kernel or file system has no exchange, and lead
    // to the link below. Others, such as EACCES, are returned with both files still under their
    // own names.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return lastError();
#endif
    // No exchange here: the old file first gets its kept name as a second name, then the incoming
    // one replaces the target in one rename.
    if (::link(target.c_str(), keptAs.c_str()) != 0)
        return lastError();
    // A failure here leaves the old file under two names, target and keptAs. On this path keptAs
    // exists before between runs, unlike after an exchange.
    if (::rename(incoming.c_str(), target.c_str()) != 0)
        return lastError();
    if (between)
        between();
    return {};
#endif
}

std::string fileIdentity(const std::string &path)
{
#ifdef _WIN32
    const fs::path p = pathOf(path);
    // Access 0 asks for neither reading nor writing, which is enough for the file's numbers, and
    // the full sharing flags leave other programs free to use the file.
    HANDLE h = CreateFileW(p.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok)
        return {};
    // The cast comes before the shift because the halves have 32 bits: high 1 and low 5 give
    // 4294967301.
    return std::to_string(info.dwVolumeSerialNumber) + ":" +
           std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
#else
    struct stat st {};
    // stat follows symbolic links, so a link has the identity of the file it points to. Device
    // 2049 and inode 131 give "2049:131".
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
#endif
}

bool syncFile(const std::string &path)
{
#ifdef _WIN32
    const fs::path p = pathOf(path);
    // FlushFileBuffers needs a handle with write access, so a file this process may not write
    // gives false here.
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers(h);
    CloseHandle(h);
    return ok;
#else
    // Reading rights are enough for fsync, and it writes out what other descriptors wrote to the
    // file too.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

bool syncFileData(const std::string &path)
{
#ifdef _WIN32
    return syncFile(path); // Windows flushes a file whole
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
#endif
}

std::error_code makeFolderLikeItsParent(const std::string &folder)
{
    std::error_code ec;
    const fs::path path = pathOf(folder);
    // A folder that is already there keeps its group and mode; only folders made below are
    // adjusted.
    if (fs::is_directory(path, ec))
        return {};
    // The folders to make, outermost first.
    std::vector<fs::path> missing;
    // With /a present, /a/b/c gives /a/b, then /a/b/c: inserting at the front puts each parent
    // before its child. A relative path ends the walk when its parent is empty.
    for (fs::path p = path; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.insert(missing.begin(), p);
        // A root is its own parent, so without this stop a root that does not exist would loop
        // forever.
        if (p == p.parent_path())
            break;
    }
    for (const fs::path &p : missing) {
        // False without an error means the folder appeared in the meantime, made by another
        // process perhaps; the work then goes on with it.
        if (!fs::create_directory(p, ec) && ec)
            return ec;
#ifndef _WIN32
        struct stat parent {};
        const std::u8string up = p.parent_path().u8string();
        // Outermost first matters here too: each folder copies from a parent that already has its
        // final group and mode. The -1 keeps the owner, and EPERM is passed over, so a process
        // that may not set the group still gets its folder.
        if (::stat(std::string(up.begin(), up.end()).c_str(), &parent) == 0) {
            const std::u8string made = p.u8string();
            const std::string name(made.begin(), made.end());
            // The group first: a change of group clears the set-group-ID bit the mode then sets.
            if (::chown(name.c_str(), static_cast<uid_t>(-1), parent.st_gid) != 0 && errno != EPERM)
                return lastError();
            // The parent's set-group-ID bit and its owner's and group's rights; what others may do
            // stays what the umask gave (a folder made in /tmp is not writable for everyone).
            struct stat own {};
            // A parent of mode 2775 and a folder made as 0755 give 2770 | 0005 = 2775. Under /tmp
            // (1777) the same folder becomes 0775: the sticky bit and writing for others are not
            // taken over.
            if (::stat(name.c_str(), &own) == 0)
                ::chmod(name.c_str(), (parent.st_mode & 02770) | (own.st_mode & 0007));
        }
#endif
    }
    return {};
}

std::string fileErrorWords(const std::error_code &error)
{
    // A number has a meaning only within its category, so errors of other categories go straight
    // to their own message.
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
#ifdef _WIN32
        if (error.category() == std::system_category()) {
            switch (error.value()) {
            case ERROR_ACCESS_DENIED:
                return Errors::inRunLanguage("нет прав на запись", "permission denied");
            case ERROR_DISK_FULL:
            case ERROR_HANDLE_DISK_FULL:
                return Errors::inRunLanguage("на диске нет места", "no space left on the disk");
            case ERROR_WRITE_PROTECT:
                return Errors::inRunLanguage("диск защищён от записи", "the disk is write-protected");
            case ERROR_SHARING_VIOLATION:
            case ERROR_LOCK_VIOLATION:
                return Errors::inRunLanguage("файл занят другой программой", "the file is in use by another program");
            default:
                return error.message();
            }
        }
#endif
        // On Windows only generic errors get here, as the system ones returned above; elsewhere
        // both categories hold errno values.
        switch (error.value()) {
        case EACCES:
        case EPERM:
            return Errors::inRunLanguage("нет прав на запись", "permission denied");
        case EROFS:
            return Errors::inRunLanguage("файловая система открыта только для чтения", "the file system is read-only");
        case ENOSPC:
            return Errors::inRunLanguage("на диске нет места", "no space left on the disk");
#ifdef EDQUOT
        case EDQUOT:
            return Errors::inRunLanguage("исчерпана дисковая квота пользователя", "the user's disk quota is used up");
#endif
        case ENOENT:
            return Errors::inRunLanguage("нет такого файла или папки", "no such file or folder");
        case EBUSY:
            return Errors::inRunLanguage("файл занят другой программой", "the file is in use by another program");
        default:
            break;
        }
    }
    return error.message();
}

std::string accessWords(const std::string &path)
{
#ifdef _WIN32
    (void)path;
    return {};
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    const auto [owner, group] = ownerAndGroup(st);
    char mode[8];
    // The mask drops the file type and keeps the set-ID and sticky bits: a folder's 042755 is
    // shown as 2755.
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return Errors::inRunLanguage("владелец " + owner + ", группа " + group + ", права " + mode,
                                 "owner " + owner + ", group " + group + ", mode " + mode);
#endif
}

std::string writersWords(const std::string &path)
{
#ifdef _WIN32
    (void)path;
    return {};
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    // Tested first, since writing for everyone makes naming the owner and group pointless. Only
    // mode bits count here, not access lists: 2775 names owner and group, 0755 the owner, 0555
    // nobody but root.
    if (st.st_mode & S_IWOTH)
        return Errors::inRunLanguage("все пользователи", "all users");
    const auto [owner, group] = ownerAndGroup(st);
    const bool byOwner = st.st_mode & S_IWUSR, byGroup = st.st_mode & S_IWGRP;
    if (byOwner && byGroup)
        return Errors::inRunLanguage("её владелец " + owner + " и группа " + group,
                                     "its owner " + owner + " and the group " + group);
    if (byOwner)
        return Errors::inRunLanguage("только её владелец " + owner, "only its owner " + owner);
    if (byGroup)
        return Errors::inRunLanguage("группа " + group, "the group " + group);
    return Errors::inRunLanguage("никто, кроме администратора (root)", "nobody but the administrator (root)");
#endif
}

bool canWriteInto(const std::string &folder, std::error_code &error)
{
    // Clears what an earlier call left, so that error is empty whenever the result is true.
    error.clear();
    const fs::path probe = pathOf(folder) / ".kerlan-write-test";
#ifdef _WIN32
    // Closing the handle also removes the probe, by FILE_FLAG_DELETE_ON_CLOSE.
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = lastError();
        return false;
    }
    CloseHandle(h);
    return true;
#else
    const std::u8string p = probe.u8string();
    const std::string name(p.begin(), p.end());
    // Without O_EXCL a probe left by a killed run is opened again rather than taken for a failure.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = lastError();
        return false;
    }
    ::close(fd);
    ::unlink(name.c_str());
    return true;
#endif
}

} // namespace Platform
