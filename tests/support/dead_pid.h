#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace tafl_test {

// The pid of a process that has just ended and been reaped: no process has it now.
inline pid_t DeadPid() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace tafl_test
