/*
 * Runs a child program and collects its output while it works. The constructor spawns it with both
 * output streams on one pipe, and a reader thread splits what arrives into lines_ under lock_,
 * signalling changed_ for WaitFor. The end of the pipe sets eof_. Wait and the destructor reap the
 * process, with reaped_ making sure that this happens once.
 */
#include "tests/online/bot_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

BotProcess::BotProcess(const std::string& program, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 copies lose the close-on-exec flag, so the child keeps these two while the original
    // pipe ends vanish at exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the reader would never see end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + program);
    }
    reader_ = std::thread([this, fd = fds[0]] { ReadAll(fd); });
}

BotProcess::~BotProcess() {
    if (!reaped_) {
        // Killing comes before the join, because the reader runs until the write side of the pipe
        // is closed.
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    reader_.join();
}

void BotProcess::ReadAll(int fd) {
    std::string partial;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        partial.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = partial.find('\n')) != std::string::npos) {
            std::lock_guard g(lock_);
            lines_.push_back(partial.substr(0, end));
            partial.erase(0, end + 1);
            changed_.notify_all();
        }
    }
    close(fd);
    std::lock_guard g(lock_);
    // Keeps a last line that had no newline.
    if (!partial.empty())
        lines_.push_back(partial);
    eof_ = true;
    changed_.notify_all();
}

std::vector<std::string> BotProcess::Lines() {
    std::lock_guard g(lock_);
    return lines_;
}

std::string BotProcess::Output() {
    std::string all;
    for (const std::string& line : Lines())
        all += line + "\n";
    return all;
}

bool BotProcess::WaitFor(const std::string& fragment, Millis timeout) {
    std::unique_lock g(lock_);
    // Survives wake-ups, so no line is searched twice. At the end it is below lines_.size() just
    // when a match stopped the loop, which tells a match from eof_.
    size_t checked = 0;
    return changed_.wait_for(g, timeout, [&] {
        for (; checked < lines_.size(); ++checked) {
            if (lines_[checked].find(fragment) != std::string::npos)
                return true;
        }
        return eof_;
    }) && checked < lines_.size();
}

int BotProcess::Wait(Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reaped_) {
        const pid_t done = waitpid(pid_, &status_, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
            return -1;
        }
        std::this_thread::sleep_for(Millis(10));
    }
    // A child ended by a signal also gives -1.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}
