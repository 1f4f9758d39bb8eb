/*
 * Blocking TCP ends for tests that talk to the network code in raw frames. Bytes come in through
 * ReadSome, which decodes them into pending_; Read empties that queue before it goes back to the
 * socket. closed_ latches on end of stream, a receive error or undecodable bytes, and ReadSome
 * then returns 0 without touching the socket. The timed waits turn their timeout into one deadline
 * and pass on just the time left.
 */
#include "tests/net/raw_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include "net/decode_error.h"
#include "net/message_encoder.h"
#include "tests/net/loopback_ports.h"

RawPeer RawPeer::Connect(uint16_t port, int receive_buffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    // Must come before connect: TCP settles its window scaling in the handshake, so a later change
    // would not limit the window in the same way.
    if (receive_buffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    // Small frames leave at once instead of waiting for earlier data to be acknowledged.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in addr = LoopbackAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("connect to port " + std::to_string(port) + " failed");
    }
    return RawPeer(fd);
}

RawPeer RawPeer::ConnectFrom(const std::string& source, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    // Takes ownership of fd at once, so the throws below close it through the destructor.
    RawPeer peer(fd);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    // Port 0 leaves the source port to the kernel, and IP_BIND_ADDRESS_NO_PORT delays that choice
    // until connect.
    sockaddr_in from = LoopbackAddress(0);
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ntohl(from.sin_addr.s_addr) >> 24 != 127) {
        throw std::runtime_error(source + " is not a loopback address");
    }
    const sockaddr_in to = LoopbackAddress(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        throw std::runtime_error("connect from " + source + " failed");
    }
    return peer;
}

RawPeer::RawPeer(RawPeer&& other) noexcept
    : fd_(other.fd_),
      decoder_(std::move(other.decoder_)),
      pending_(std::move(other.pending_)),
      closed_(other.closed_) {
    // Leaves the source without a descriptor, so its destructor does not close the one just handed
    // over.
    other.fd_ = -1;
}

RawPeer::~RawPeer() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool RawPeer::SendBytes(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error return instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool RawPeer::Send(const Message& message) {
    return SendBytes(MessageEncoder().Encode(message));
}

int RawPeer::ReadSome(Millis timeout) {
    if (closed_) {
        return 0;
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, int(timeout.count()));
    if (ready <= 0) {
        return -1;
    }
    std::array<uint8_t, 4096> buffer;
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n <= 0) {
        closed_ = true;
        return 0;
    }
    try {
        // One read can complete several messages, or none; a positive return therefore promises
        // bytes, not a message.
        for (Message& m : decoder_.Decode(std::span<const uint8_t>(buffer.data(), size_t(n)))) {
            pending_.push_back(std::move(m));
        }
    } catch (const DecodeError&) {
        closed_ = true;  // a peer that sends garbage is as good as gone
        return 0;
    }
    return int(n);
}

std::optional<Message> RawPeer::Read(Millis timeout, bool skip_probes) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (!pending_.empty()) {
            Message m = std::move(pending_.front());
            pending_.pop_front();
            if (!(skip_probes && m.action == "makemove" && m.value.empty())) {
                return m;
            }
        }
        // Worked out anew on each round, so skipped probes and partial frames cannot stretch the
        // wait. Queued messages were tried first and are returned even with a zero timeout.
        const auto left =
            std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ReadSome(left) <= 0) {
            return std::nullopt;
        }
    }
}

std::optional<Message> RawPeer::ReadUntil(const std::string& action, Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        std::optional<Message> m = Read(left);
        // Messages with another action are dropped here and cannot be read later.
        if (!m || m->action == action) {
            return m;
        }
    }
}

bool RawPeer::WaitClosed(Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
        const auto left =
            std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        ReadSome(left);
    }
    return true;
}

bool RawPeer::Quiet(Millis window) {
    // Read has to run first, since it is what notices a close during the window. Probes count as
    // noise too.
    return !Read(window, false) && !closed_;
}

void RawPeer::Shutdown() {
    ::shutdown(fd_, SHUT_RDWR);
}

RawListener::RawListener(uint16_t port, int backlog) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = LoopbackAddress(port);
    const int one = 1;
    if (fd_ >= 0) {
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, backlog) != 0) {
        // A throwing constructor gets no destructor call, so the descriptor is closed by hand.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        throw std::runtime_error("cannot listen on loopback port " + std::to_string(port));
    }
    // Reads the real port back, which matters when 0 was asked for.
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

RawListener::~RawListener() {
    ::close(fd_);
}

std::optional<RawPeer> RawListener::Accept(RawPeer::Millis timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(timeout.count())) <= 0) {
        return std::nullopt;
    }
    const int fd = ::accept(fd_, nullptr, nullptr);
    if (fd < 0) {
        return std::nullopt;
    }
    return RawPeer(fd);
}
