/*
 * Starts a server process, learns its port from its log, and then watches it through that log and
 * /proc. The constructor forks, reads the pipe itself until the port line appears, and only then
 * hands the pipe to a thread running Drain. From that point lock_ guards the kept lines and their
 * count, which the log queries read from other threads. Terminate or the destructor reaps the
 * child, and the pipe's end of file then lets the thread finish.
 */
#include "tools/load/server_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

long StatusKiB(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The match must be at the start of the line. For "VmHWM:    5124 kB", stol skips the
        // blanks and stops at the unit, giving 5124. A process that is gone has no status file, so
        // the loop never runs and the result is -1.
        if (line.rfind(key + ":", 0) == 0) {
            return std::stol(line.substr(key.size() + 1));
        }
    }
    return -1;
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void ExecChild(int out, long open_files, const std::vector<char*>& argv) {
    ::dup2(out, STDOUT_FILENO);
    ::close_range(3, ~0U, 0);  // none of our sockets may take the child's descriptors
    if (open_files > 0) {
        const rlimit limit{rlim_t(open_files), rlim_t(open_files)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

ServerChild::ServerChild(const std::string& binary, const Options& options) {
    int pipe_fds[2];
    // The close-on-exec flag keeps both pipe ends out of the new program, while the copy dup2
    // makes on standard output does not inherit it.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv_text = {binary, "--bind", "127.0.0.1", "--port", "0"};
    argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // Pointers are taken only after the last insertion, since growing argv_text could move its
    // strings. All of this precedes the fork because allocating memory in the child is not safe
    // when other threads exist.
    for (std::string& a : argv_text) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // The parent closes its write end straight after, or reading would never reach end of file
    // when the child exits.
    pid_ = ::fork();
    if (pid_ == 0) {
        ExecChild(pipe_fds[1], options.open_files, argv);
    }
    ::close(pipe_fds[1]);
    if (pid_ < 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + binary);
    }
    out_ = pipe_fds[0];

    // The first lines until "listening on 127.0.0.1:PORT".
    std::string line;
    char c;
    while (port_ == 0) {
        // Single-byte reads stop exactly after the port line, leaving later output in the pipe for
        // Drain.
        if (::read(out_, &c, 1) != 1) {
            ::waitpid(pid_, nullptr, 0);
            ::close(out_);
            throw std::runtime_error("the server ended before it listened");
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        // The prefix is 23 characters long, so the digits begin at at + 23. Port 0 would keep the
        // loop going.
        if (const auto at = line.find("listening on 127.0.0.1:"); at != std::string::npos) {
            port_ = static_cast<uint16_t>(std::stoi(line.substr(at + 23)));
        }
        // No lock is needed yet, as the draining thread does not exist.
        ++lines_;
        kept_.push_back(std::move(line));
        line.clear();
    }
    drain_ = std::thread([this] { Drain(); });
}

ServerChild::~ServerChild() {
    // Terminate sets pid_ to -1 once it has reaped the child, so there is nothing left to signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGINT);  // at once: SIGTERM would let its matches play on for a while
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // Drain still reads from out_, so the join must come before the close.
    if (drain_.joinable()) {
        drain_.join();
    }
    ::close(out_);
}

int ServerChild::Terminate(std::chrono::milliseconds timeout) {
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        // Zero means the child is still running. The deadline is checked afterwards, so even a
        // zero timeout polls once.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A child killed by signal 9 gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ServerChild::Drain() {
    char buffer[65536];
    std::string line;
    for (ssize_t n; (n = ::read(out_, buffer, sizeof buffer)) > 0;) {
        // Taken after the blocking read, so log queries never wait for the server to write
        // something.
        std::lock_guard g(lock_);
        for (ssize_t i = 0; i < n; ++i) {
            // A line split across two reads stays in `line` until its newline arrives, and is
            // counted only then.
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            ++lines_;
            kept_.push_back(std::move(line));
            line.clear();
            // After 20,001 lines the oldest is dropped: kept_ holds 20,000 while lines_ says
            // 20,001.
            if (kept_.size() > kKeptLines) {
                kept_.pop_front();
            }
        }
    }
}

long ServerChild::PeakKiB() const {
    return StatusKiB(pid_, "VmHWM");
}

long ServerChild::CurrentKiB() const {
    return StatusKiB(pid_, "VmRSS");
}

double ServerChild::CpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text;
    std::getline(stat, text);
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // Skipping the parenthesis and the blank makes the process state field 1. With 100 ticks per
    // second, utime 150 and stime 50 give 2.0 seconds.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i >= 12) {
            ticks += std::stol(field);
        }
    }
    return double(ticks) / double(::sysconf(_SC_CLK_TCK));
}

size_t ServerChild::LogLines() const {
    std::lock_guard g(lock_);
    return lines_;
}

size_t ServerChild::CountLines(const std::string& fragment) const {
    std::lock_guard g(lock_);
    return size_t(std::count_if(kept_.begin(), kept_.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    }));
}

bool ServerChild::WaitForLine(const std::string& fragment,
                              std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        // CountLines takes and releases the lock itself, so Drain can add lines during the sleep.
        // Lines logged before the call count too.
        if (CountLines(fragment) > 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}
