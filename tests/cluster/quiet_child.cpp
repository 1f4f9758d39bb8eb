/*
 * Forks test servers and polls them until they serve, killing and reaping one that runs but never
 * gets ready. The pid carries the outcome between the functions: above zero is a running child, -1
 * one already reaped. StartOnFreePort takes that -1 as its cue to try another port.
 */
#include "tests/cluster/quiet_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/net/loopback_ports.h"

pid_t StartQuietChild(std::vector<std::string> args, bool quiet_errors) {
    // The pointers lead into args, which must stay unchanged until execv. Filled ahead of the
    // fork, since the child of a threaded process should not allocate.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        if (quiet_errors) {
            ::dup2(null, STDERR_FILENO);
        }
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    return pid;
}

bool WaitUntilReady(const std::function<bool()>& ready, pid_t* pid) {
    for (int tries = 0; tries < 800; ++tries) {
        if (ready()) {
            return true;
        }
        // With WNOHANG a running child gives 0, so only an exit matches.
        if (pid != nullptr && *pid > 0 && ::waitpid(*pid, nullptr, WNOHANG) == *pid) {
            *pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

pid_t StartListeningOn(uint16_t port, const StartFn& start, const ReadyFn& ready,
                       const std::string& what) {
    pid_t pid = start(port);
    if (WaitUntilReady([&] { return ready(port); }, &pid) || pid < 0) {
        return pid;
    }
    KillChild(pid);
    throw std::runtime_error(what + " did not get ready on port " + std::to_string(port));
}

pid_t StartOnFreePort(uint16_t& port, const StartFn& start, const ReadyFn& ready,
                      const std::string& what) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = FreeLoopbackPort();
        if (const pid_t pid = StartListeningOn(port, start, ready, what); pid > 0) {
            return pid;
        }
    }
    throw std::runtime_error(what + " did not start on a free port in 5 tries");
}

void KillChild(pid_t& pid) {
    // The guard matters: kill would take -1 as every process it may signal, and 0 as our own
    // group.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
}
