// Work killed part way: run in a child process that says when it is in the middle of its work,
// where it stays until it is killed with SIGKILL. The parent waits for that word, not for a time.
#pragma once

#include <csignal>
#include <functional>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

// Runs `work` in a child process; the work calls the function it is given once it is where it is
// to be killed. True when the child got there and was killed; false when it ended before it.
// `meanwhile`, when given, runs in this process once the child got there, before it is killed
// (what another program sees while the child is in the middle of its work).
inline bool KillPartWay(const std::function<void(const std::function<void()> &killHere)> &work,
                        const std::function<void()> &meanwhile = {})
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(pipeFds[0]);
        const int told = pipeFds[1];
        work([told] {
            const char word = 'k';
            if (::write(told, &word, 1) != 1)
                ::_exit(3);
            for (;;)
                ::pause();
        });
        ::_exit(2); // the work ended before it was to be killed
    }
    ::close(pipeFds[1]);
    char word = 0;
    const bool reached = ::read(pipeFds[0], &word, 1) == 1;
    ::close(pipeFds[0]);
    if (reached && meanwhile)
        meanwhile();
    if (reached)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The id of a process that has ended and been waited for: no process has it, until the system
// gives it to another.
inline pid_t EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return child;
}

} // namespace TestSupport
