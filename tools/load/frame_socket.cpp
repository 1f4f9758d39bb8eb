/*
 * Opens a blocking TCP connection to a local port and exchanges framed messages over it. Send
 * encodes a message and hands the bytes to SendBytes, while ReadUntil feeds received bytes to
 * decoder_ and takes finished messages from pending_. A failed send, an ended receive or a decode
 * error sets closed_, after which neither direction touches the socket again. The object owns fd_,
 * with -1 meaning that it owns none.
 */
#include "tools/load/frame_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "net/decode_error.h"
#include "net/message_encoder.h"

std::optional<FrameSocket> FrameSocket::Open(const std::string& source, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    // Takes ownership of fd at once, so a failure further down closes it through the destructor.
    FrameSocket socket(fd);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The port is picked at connect, so thousands of connections from one source never run out.
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    // The port in from stays 0, which leaves the choice of source port to the kernel.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    sockaddr_in to = from;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        (ntohl(from.sin_addr.s_addr) >> 24) != 127 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        return std::nullopt;
    }
    return socket;
}

// Leaves -1 in the source, so its destructor does not close the descriptor that moved here.
FrameSocket::FrameSocket(FrameSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      decoder_(std::move(other.decoder_)),
      pending_(std::move(other.pending_)),
      closed_(other.closed_) {}

FrameSocket& FrameSocket::operator=(FrameSocket&& other) noexcept {
    // Without this test a self-assignment would close the descriptor it is about to keep.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        decoder_ = std::move(other.decoder_);
        pending_ = std::move(other.pending_);
        closed_ = other.closed_;
    }
    return *this;
}

FrameSocket::~FrameSocket() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FrameSocket::Send(const Message& message) {
    const std::vector<uint8_t> frame = MessageEncoder().Encode(message);
    return SendBytes(frame);
}

bool FrameSocket::SendBytes(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size() && !closed_) {
        // send may take part of the data: if 6000 of 10000 bytes go out, the next round starts at
        // byte 6000. MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE
        // that ends the process.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            closed_ = true;
            break;
        }
        done += size_t(n);
    }
    return !closed_;
}

std::optional<Message> FrameSocket::ReadUntil(const std::string& action, Millis timeout) {
    // Fixed once, so a stream of other messages cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Messages ahead of the match are dropped. Those behind it stay queued for the next call,
        // and can be returned even after the connection closed.
        while (!pending_.empty()) {
            Message m = std::move(pending_.front());
            pending_.pop_front();
            if (m.action == action) {
                return m;
            }
        }
        const auto left =
            std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (closed_ || left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
            return std::nullopt;
        }
        std::array<uint8_t, 4096> buffer;
        const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        // Zero means the peer shut down its side.
        if (n <= 0) {
            closed_ = true;
            return std::nullopt;
        }
        try {
            for (Message& m : decoder_.Decode(std::span<const uint8_t>(buffer.data(), size_t(n)))) {
                pending_.push_back(std::move(m));
            }
        } catch (const DecodeError&) {
            closed_ = true;
            return std::nullopt;
        }
    }
}
