#include "tests/cluster/redis_child.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/cluster/quiet_child.h"
#include "tests/net/loopback_ports.h"

namespace {

// True once the server answers PING.
bool Answers(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in addr = LoopbackAddress(port);
    bool pong = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        const timeval wait{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char reply[16] = {};
        // Any answer will do: one that needs a password says so (-NOAUTH).
        pong = ::write(fd, "PING\r\n", 6) == 6 && ::read(fd, reply, sizeof reply - 1) > 0 &&
               (reply[0] == '+' || reply[0] == '-');
    }
    ::close(fd);
    return pong;
}

}  // namespace

bool RedisChild::Installed() {
    return ::access(kBinary, X_OK) == 0;
}

RedisChild::RedisChild(std::string password) : password_(std::move(password)) {
    // A port found free can be taken before the server binds it (by another test's outgoing
    // connection, say): the server then exits, and another port is tried.
    for (int attempt = 1;; ++attempt) {
        port_ = FreeLoopbackPort();
        if (Spawn() || attempt == 5) {
            break;
        }
    }
    if (pid_ < 0) {
        throw std::runtime_error("redis-server did not start on a free port in 5 tries");
    }
}

RedisChild::~RedisChild() {
    Stop();
}

void RedisChild::Restart() {
    Stop();
    if (!Spawn()) {
        throw std::runtime_error("redis-server did not start again on port " +
                                 std::to_string(port_));
    }
}

bool RedisChild::Spawn() {
    std::vector<std::string> args = {
        kBinary,   "--bind", "127.0.0.1",    "--port", std::to_string(port_),
        "--save",  "",       "--appendonly", "no",     "--loglevel",
        "warning", "--dir",  "/tmp"};
    if (!password_.empty()) {
        args.insert(args.end(), {"--requirepass", password_});
    }
    pid_ = StartQuietChild(std::move(args), false);
    if (WaitUntilReady([this] { return Answers(port_); }, &pid_)) {
        return true;
    }
    if (pid_ > 0) {
        Stop();
        throw std::runtime_error("redis-server did not answer on port " + std::to_string(port_));
    }
    return false;  // it exited: the port was not free after all
}

void RedisChild::Stop() {
    KillChild(pid_);
}
