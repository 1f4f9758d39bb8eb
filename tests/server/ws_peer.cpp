/*
 * Runs a WebSocket client on one blocking socket, with no thread of its own. On the way out, the
 * codec turns a payload into wire bytes and its callback appends them to out_, so a codec call has
 * to be followed by Flush before anything reaches the server. On the way in, ReadSome waits for
 * bytes, passes them through the codec and then the frame decoder, and queues the messages in
 * pending_, where Read takes them. Once closed_ is set it stays set, and ReadSome no longer
 * touches the socket.
 */
#include "tests/server/ws_peer.h"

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
#include "net/frame_limits.h"
#include "net/message_encoder.h"
#include "tests/net/loopback_ports.h"

namespace {

// Negative once the deadline has passed. The cast cuts towards zero, so 0.6 ms left gives 0, which
// the callers treat as time up.
std::chrono::milliseconds Left(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
}

}  // namespace

std::unique_ptr<WsPeer> WsPeer::Connect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    // From here the peer owns the descriptor, so the throws below close it through the destructor.
    std::unique_ptr<WsPeer> peer(new WsPeer(fd));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in addr = LoopbackAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        throw std::runtime_error("connect to port " + std::to_string(port) + " failed");
    }
    // The callback keeps a raw pointer to the peer. It stays valid because the peer lives on the
    // heap and cannot be copied; returning the unique_ptr does not move the object.
    peer->codec_ = WsCodec::Client(
        [p = peer.get()](std::vector<uint8_t> bytes) {
            p->out_.insert(p->out_.end(), bytes.begin(), bytes.end());
        },
        "127.0.0.1:" + std::to_string(port), 2 * FrameLimits::kMaxContentLength);
    const auto deadline = std::chrono::steady_clock::now() + Millis(3000);
    // Flushing first sends what the codec has queued before waiting for an answer. The loop also
    // ends on a failed send, a closed connection or a timeout, so Open is checked again below.
    while (peer->Flush() && !peer->codec_->Open() && Left(deadline).count() > 0 &&
           peer->ReadSome(Left(deadline)) > 0) {
    }
    if (!peer->codec_->Open()) {
        throw std::runtime_error("WebSocket handshake with port " + std::to_string(port) +
                                 " failed");
    }
    return peer;
}

WsPeer::WsPeer(int fd) : fd_(fd) {}

WsPeer::~WsPeer() {
    ::close(fd_);
}

bool WsPeer::Flush() {
    size_t done = 0;
    while (done < out_.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and end the test process. A send may take only part of the bytes, hence the running
        // offset.
        const ssize_t n = ::send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            out_.clear();
            return false;
        }
        done += size_t(n);
    }
    out_.clear();
    return true;
}

bool WsPeer::Send(const Message& message) {
    return SendMessage(MessageEncoder().Encode(message));
}

bool WsPeer::SendMessage(const std::vector<uint8_t>& stream) {
    codec_->Send(stream.data(), stream.size());
    return Flush();
}

bool WsPeer::SendText(const std::string& text) {
    codec_->SendText(text);
    return Flush();
}

// A positive result means bytes came, not that a message is complete: half a frame adds nothing to
// pending_.
int WsPeer::ReadSome(Millis timeout) {
    if (closed_) {
        return 0;
    }
    pollfd p{fd_, POLLIN, 0};
    // A negative timeout would make poll wait without end, so it is raised to 0.
    if (::poll(&p, 1, int(std::max<int64_t>(timeout.count(), 0))) <= 0) {
        return -1;
    }
    std::array<uint8_t, 4096> buffer;
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n <= 0) {
        closed_ = true;
        return 0;
    }
    std::vector<uint8_t> stream;
    const std::string ended = codec_->Receive(buffer.data(), size_t(n), stream);
    Flush();  // pongs and the close's answer
    try {
        for (Message& m : decoder_.Decode(stream)) {
            pending_.push_back(std::move(m));
        }
    } catch (const DecodeError&) {
        closed_ = true;
    }
    if (!ended.empty()) {
        closed_ = true;
    }
    // If the closing bytes also brought messages, the count is returned instead of 0, so that Read
    // hands those out first.
    return closed_ && pending_.empty() ? 0 : int(n);
}

// Queued messages are returned before the clock is looked at, so even a zero timeout yields one
// that is already here. The deadline is fixed once, and skipped probes do not extend it.
std::optional<Message> WsPeer::Read(Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (!pending_.empty()) {
            Message m = std::move(pending_.front());
            pending_.pop_front();
            if (!(m.action == "makemove" && m.value.empty())) {
                return m;
            }
        }
        if (Left(deadline).count() <= 0 || ReadSome(Left(deadline)) <= 0) {
            return std::nullopt;
        }
    }
}

// Messages with other actions are dropped on the way, so calls must follow the order of arrival:
// asking for "map" first loses a "team" sent before it.
std::optional<Message> WsPeer::ReadUntil(const std::string& action, Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (Left(deadline).count() <= 0) {
            return std::nullopt;
        }
        std::optional<Message> m = Read(Left(deadline));
        if (!m || m->action == action) {
            return m;
        }
    }
}

bool WsPeer::WaitClosed(Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!closed_) {
        if (Left(deadline).count() <= 0) {
            return false;
        }
        ReadSome(Left(deadline));
        // Messages that arrive while waiting for the close are thrown away.
        pending_.clear();
    }
    return true;
}

// False if a message came, which is then consumed, or if the connection ended.
bool WsPeer::Quiet(Millis window) {
    return !Read(window) && !closed_;
}
