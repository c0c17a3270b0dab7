/*
 * Runs a check directly, or for root in a forked child that gives up its rights and sends the
 * resulting text back through a pipe.
 */
#include "store/testing/OrdinaryUser.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace TestSupport {

std::string asOrdinaryUser(const std::function<std::string()> &check)
{
#ifdef _WIN32
    return check();
#else
    if (geteuid() != 0)
        return check();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        // The group goes first, because after setuid the process may no longer change it.
        std::string result = setgid(65534) == 0 && setuid(65534) == 0 ? check() : "cannot drop rights";
        [[maybe_unused]] const auto written = write(pipeEnds[1], result.data(), result.size());
        _exit(0);
    }
    // While the parent held this write end open, its read loop would never see the end.
    close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    waitpid(pid, nullptr, 0);
    return result;
#endif
}

} // namespace TestSupport
