/*
 * Waits on one socket with the system's poll call, and looks in fixed places for the root
 * certificates a TLS connection needs.
 */
#include "platform/SocketWait.h"

#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace Platform {

namespace {
bool waitFor(long long socket, bool write, int milliseconds)
{
    // Rejected before the narrowing casts below; poll itself would skip a negative descriptor and
    // sleep out the whole time.
    if (socket < 0)
        return false;
#ifdef _WIN32
    WSAPOLLFD fd{static_cast<SOCKET>(socket), static_cast<SHORT>(write ? POLLWRNORM : POLLRDNORM), 0};
    return WSAPoll(&fd, 1, milliseconds) > 0;
#else
    pollfd fd{static_cast<int>(socket), static_cast<short>(write ? POLLOUT : POLLIN), 0};
    // Timeout (0) and a failed call (-1) both give false. Negative milliseconds wait without
    // limit.
    return poll(&fd, 1, milliseconds) > 0;
#endif
}
} // namespace

bool waitReadable(long long socket, int milliseconds)
{
    return waitFor(socket, false, milliseconds);
}

bool waitWritable(long long socket, int milliseconds)
{
    return waitFor(socket, true, milliseconds);
}

// The first bundle this process can read wins; the result points to a literal, so nobody frees it.
const char *systemRootCertificates()
{
#ifdef _WIN32
    return "";
#else
    // Debian and its kin, then Fedora and its kin.
    for (const char *bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt"})
        if (access(bundle, R_OK) == 0)
            return bundle;
    return "";
#endif
}

bool userRootCertificateExists()
{
    // Taking the error code keeps exists from throwing; an unreadable path counts as absent.
    std::error_code error;
#ifdef _WIN32
    const char *home = std::getenv("APPDATA");
    return home && std::filesystem::exists(std::filesystem::path(home) / "postgresql" / "root.crt", error);
#else
    const char *home = std::getenv("HOME");
    return home && std::filesystem::exists(std::filesystem::path(home) / ".postgresql" / "root.crt", error);
#endif
}

} // namespace Platform
