/*
 * Forks a child that runs the restore and kills itself at a chosen step; the parent learns from
 * the wait status which way it ended.
 */
#include "store/testing/KilledRestore.h"

#include "store/SafetyCopies.h"

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace TestSupport {

bool restoreKilledAtStep(const std::string &copy, const std::string &database, std::time_t when, int step)
{
#ifdef _WIN32
    (void)copy;
    (void)database;
    (void)when;
    (void)step;
    return false;
#else
    const pid_t pid = fork();
    if (pid == 0) {
        int steps = 0;
        try {
            Store::restoreSafetyCopy(copy, database, when, [&] {
                // Counting starts at 1: with step 3 the callback returns twice and the third call
                // kills the child.
                if (++steps == step)
                    raise(SIGKILL);
            });
        } catch (...) {
            _exit(2);
        }
        // _exit skips the exit handlers and stream buffers the child inherited from the test.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
#endif
}

} // namespace TestSupport
