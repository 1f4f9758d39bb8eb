#include "tools/load/server_child.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace {

long StatusKiB(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0) {
            return std::stol(line.substr(key.size() + 1));
        }
    }
    return -1;
}

}  // namespace

ServerChild::ServerChild(const std::string& binary, const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> argv_text = {binary, "--bind", "127.0.0.1", "--port", "0"};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    const int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (rc != 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + binary);
    }
    out_ = pipe_fds[0];

    // The first lines until "listening on 127.0.0.1:PORT".
    std::string line;
    char c;
    while (port_ == 0) {
        if (::read(out_, &c, 1) != 1) {
            throw std::runtime_error("the server ended before it listened");
        }
        if (c != '\n') {
            line += c;
            continue;
        }
        if (const auto at = line.find("listening on 127.0.0.1:"); at != std::string::npos) {
            port_ = static_cast<uint16_t>(std::stoi(line.substr(at + 23)));
        }
        line.clear();
    }
    drain_ = std::thread([this] {
        char buffer[65536];
        for (ssize_t n; (n = ::read(out_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t i = 0; i < n; ++i) {
                lines_ += buffer[i] == '\n';
            }
        }
    });
}

ServerChild::~ServerChild() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    if (drain_.joinable()) {
        drain_.join();
    }
    ::close(out_);
}

long ServerChild::PeakKiB() const {
    return StatusKiB(pid_, "VmHWM");
}

long ServerChild::CurrentKiB() const {
    return StatusKiB(pid_, "VmRSS");
}
