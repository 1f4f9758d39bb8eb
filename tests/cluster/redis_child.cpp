/*
 * Runs redis-server as a child process and probes it with a real PING. The constructor finds a
 * port through StartOnFreePort and keeps it in port_; Restart reuses it, so an earlier Url still
 * holds. Both pass Start and Answers as callbacks.
 */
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
        // One second at most for the reply, so a silent listener cannot stall the polling.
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
    pid_ = StartOnFreePort(
        port_, [this](uint16_t port) { return Start(port); }, Answers, "redis-server");
}

RedisChild::~RedisChild() {
    Stop();
}

void RedisChild::Restart() {
    // Stop returns once the old process is reaped, so its listening socket is closed before the
    // new one binds the port. It also leaves pid_ at -1 should the start throw.
    Stop();
    pid_ = StartListeningOn(
        port_, [this](uint16_t port) { return Start(port); }, Answers, "redis-server");
    // The child exited before it answered; unlike the constructor, no other port is tried.
    if (pid_ < 0) {
        throw std::runtime_error("redis-server did not start again on port " +
                                 std::to_string(port_));
    }
}

pid_t RedisChild::Start(uint16_t port) const {
    std::vector<std::string> args = {
        kBinary,   "--bind", "127.0.0.1",    "--port", std::to_string(port),
        "--save",  "",       "--appendonly", "no",     "--loglevel",
        "warning", "--dir",  "/tmp"};
    if (!password_.empty()) {
        args.insert(args.end(), {"--requirepass", password_});
    }
    // Passing false leaves stderr as inherited, so what the server writes there stays visible.
    return StartQuietChild(std::move(args), false);
}

void RedisChild::Stop() {
    KillChild(pid_);
}
