/*
 * Waits a limited time for one socket to have input, through WSAPoll or poll.
 */
#include "platform/SocketWait.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace Platform {

bool waitReadable(long long socket, int milliseconds)
{
    if (socket < 0)
        return false;
#ifdef _WIN32
    WSAPOLLFD fd{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return WSAPoll(&fd, 1, milliseconds) > 0;
#else
    pollfd fd{static_cast<int>(socket), POLLIN, 0};
    // A timeout returns 0 and an error -1, so both give false.
    return poll(&fd, 1, milliseconds) > 0;
#endif
}

} // namespace Platform
