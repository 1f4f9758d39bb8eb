#include "server/session.h"

#include <algorithm>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "net/decode_error.h"
#include "net/frame_limits.h"
#include "net/message_encoder.h"
#include "net/protocol_actions.h"

using asio::use_awaitable;

Session::Session(asio::ip::tcp::socket socket, SessionHandler& handler, const ServerConfig& config,
                 uint64_t id, ConnectionLimits::Slot slot,
                 const StreamTransport::Factory& transport, ServerMetrics& metrics)
    : socket_(std::move(socket)),
      home_(socket_.get_executor()),
      handler_(handler),
      config_(config),
      metrics_(metrics),
      id_(id),
      address_(slot.Address()),
      slot_(std::move(slot)),
      decoder_(MessageDecoder::MapValues::Keep),
      write_signal_(socket_.get_executor()),
      watchdog_timer_(socket_.get_executor()),
      last_heard_(Clock::now()),
      byte_budget_(double(config.max_bytes_per_second)),
      budget_time_(last_heard_),
      opened_(last_heard_) {
    transport_ = transport([this](std::vector<uint8_t> bytes) { Queue(std::move(bytes)); });
    decoder_.SetMaxContentLength(kMaxFirstContent);
    transport_->SetMaxContentLength(kMaxFirstContent);
    asio::error_code ec;
    const auto remote = socket_.remote_endpoint(ec);
    peer_ = ec ? "?" : remote.address().to_string() + ":" + std::to_string(remote.port());
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);  // moves are tiny and urgent
    if (config_.send_buffer > 0) {
        socket_.set_option(asio::socket_base::send_buffer_size(config_.send_buffer), ec);
    }
    write_signal_.expires_at(Clock::time_point::max());
    socket_.non_blocking(true, ec);  // Queue writes without waiting when it can
    metrics_.connections_open.fetch_add(1, std::memory_order_relaxed);
}

void Session::Start() {
    const auto executor = socket_.get_executor();
    asio::co_spawn(executor, Reader(shared_from_this()), asio::detached);
    asio::co_spawn(executor, Writer(shared_from_this()), asio::detached);
    asio::co_spawn(executor, Watchdog(shared_from_this()), asio::detached);
}

void Session::Send(const Message& message, Clock::time_point relayed_from) {
    if (!Open()) {
        return;
    }
    // Framed on the connection's thread: the lobby's has better things to do.
    handler_.Hand(socket_.get_executor(), [self = shared_from_this(), relayed_from, message] {
        self->Frame(message, relayed_from);
    });
}

void Session::Relay(const Message& message, Clock::time_point relayed_from) {
    if (!Open()) {
        return;
    }
    asio::dispatch(home_, [self = shared_from_this(), relayed_from, message] {
        self->Frame(message, relayed_from);
    });
}

void Session::Frame(const Message& message, Clock::time_point relayed_from) {
    if (Open()) {
        relayed_from_ = relayed_from;
        transport_->Send(MessageEncoder().Encode(message));
        relayed_from_ = {};
    }
}

void Session::Queue(std::vector<uint8_t> bytes) {
    if (!Open()) {
        return;
    }
    // With nothing queued and the writer asleep, the socket usually takes the frame at once:
    // written here, it spares the writer's wake-up and the round through the reactor.
    if (outbox_.empty() && writer_asleep_) {
        asio::error_code ec;
        const size_t sent = socket_.write_some(asio::buffer(bytes), ec);
        if (ec && ec != asio::error::would_block && ec != asio::error::try_again) {
            DoClose("send failed: " + ec.message());
            return;
        }
        if (!ec && sent == bytes.size()) {
            if (relayed_from_ != Clock::time_point{}) {
                metrics_.RelayLatency(Clock::now() - relayed_from_);
            }
            return;
        }
        bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(ec ? 0 : sent));
    }
    outbox_.push_back({std::move(bytes), relayed_from_});
    if (outbox_.size() > config_.max_queued_frames) {
        Refuse(Refusal::StalledReader, "more than " + std::to_string(config_.max_queued_frames) +
                                           " frames waiting for a client that does not read");
        return;
    }
    write_signal_.cancel_one();
}

void Session::Close(const std::string& reason) {
    dropped_.store(true, std::memory_order_relaxed);
    handler_.Hand(socket_.get_executor(),
                  [self = shared_from_this(), reason] { self->DoClose(reason); });
}

void Session::CloseWhenSent(const std::string& reason) {
    dropped_.store(true, std::memory_order_relaxed);
    handler_.Hand(socket_.get_executor(), [self = shared_from_this(), reason] {
        self->close_when_sent_ = reason;
        if (self->outbox_.empty()) {
            self->DoClose(reason);
        }
    });
}

void Session::Announce() {
    handler_.Hand(socket_.get_executor(), [self = shared_from_this()] {
        if (!self->announced_) {
            self->announced_ = true;
            self->decoder_.SetMaxContentLength(FrameLimits::kMaxContentLength);
            self->transport_->SetMaxContentLength(FrameLimits::kMaxContentLength);
        }
    });
}

void Session::Refuse(Refusal cause, const std::string& reason) {
    metrics_.Refused(cause);
    DoClose(reason);
}

void Session::DoClose(const std::string& reason) {
    if (closed_.exchange(true)) {
        return;
    }
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    slot_.Release();
    metrics_.connections_open.fetch_sub(1, std::memory_order_relaxed);
    write_signal_.cancel();
    watchdog_timer_.cancel();
    // Told later, on a clean stack: Close may be reached from inside the handler's own calls.
    asio::post(handler_.Executor(),
               [self = shared_from_this(), reason] { self->handler_.OnClosed(*self, reason); });
}

// Errors come back as codes, never as exceptions: a closing peer is the common case, and an
// exception object is not worth making for it.
asio::awaitable<void> Session::Reader(std::shared_ptr<Session> self) {
    // Each read is bounded by this buffer; the decoder bounds what it keeps between reads.
    std::array<uint8_t, 1024> buffer;
    while (Open()) {
        asio::error_code ec;
        const size_t n = co_await socket_.async_read_some(asio::buffer(buffer),
                                                          asio::redirect_error(use_awaitable, ec));
        if (ec) {
            DoClose(ec == asio::error::eof ? "closed by the client"
                                           : "receive failed: " + ec.message());
            co_return;
        }
        Take(self, std::span<const uint8_t>(buffer.data(), n));
    }
}

void Session::Take(const std::shared_ptr<Session>& self, std::span<const uint8_t> bytes) {
    if (!Open()) {
        return;  // closed while the read was completing: the handler has heard the last of it
    }
    const auto now = Clock::now();
    if (!WithinByteRate(bytes.size(), now)) {
        Refuse(Refusal::ByteRate,
               "more than " + std::to_string(config_.max_bytes_per_second) + " bytes per second");
        return;
    }
    std::string refusal;
    const std::span<const uint8_t> stream = transport_->FromWire(bytes, refusal);
    std::vector<Message> messages;
    try {
        messages = decoder_.Decode(stream);
    } catch (const DecodeError& e) {
        Refuse(Refusal::BadFrame, std::string("bad frame: ") + e.what());
        return;
    }
    for (const Message& message : messages) {
        if (!Handle(self, message, now)) {
            return;
        }
    }
    // The whole messages that came before the transport's end were handled first.
    if (!refusal.empty()) {
        Refuse(Refusal::BadFrame, refusal);
    }
}

bool Session::Handle(const std::shared_ptr<Session>& self, const Message& message,
                     Clock::time_point now) {
    // Only whole messages count as being heard from: trickling bytes keeps no one in.
    last_heard_ = now;
    probed_ = false;
    if (!WithinRate(now)) {
        Refuse(Refusal::MessageRate, "more than " +
                                         std::to_string(config_.max_messages_per_second) +
                                         " messages per second");
        return false;
    }
    // A "confirm" changes nothing once the connection has announced itself: it is heard (above)
    // and not handed on, which halves what the lobby is sent while moves are relayed.
    if (announced_ && message.action == Actions::kConfirm) {
        return true;
    }
    if (dropped_.load(std::memory_order_relaxed)) {
        return true;  // closed by the handler: it has heard the last of this connection
    }
    // In a match, moves and reports go straight to it.
    if (message.action == Actions::kMakeMove || message.action == Actions::kMatchEnd) {
        if (const std::shared_ptr<Seat> seat = SeatNow()) {
            seat->Take(self, message, now);
            return Open();
        }
    }
    // A peer's last words before its end of stream still count; not once the handler closed it.
    asio::post(handler_.Executor(), [self, message, now] {
        if (!self->dropped_.load(std::memory_order_relaxed)) {
            self->handler_.OnMessage(self, message, now);
        }
    });
    return true;
}

asio::awaitable<void> Session::Writer(std::shared_ptr<Session> self) {
    (void)self;  // held by the frame: the session lives while its coroutines do
    while (Open()) {
        asio::error_code ec;
        if (outbox_.empty()) {
            writer_asleep_ = true;
            co_await write_signal_.async_wait(asio::redirect_error(use_awaitable, ec));
            writer_asleep_ = false;
            continue;
        }
        co_await asio::async_write(socket_, asio::buffer(outbox_.front().bytes),
                                   asio::redirect_error(use_awaitable, ec));
        if (ec) {
            DoClose("send failed: " + ec.message());
            co_return;
        }
        if (outbox_.front().relayed_from != Clock::time_point{}) {
            metrics_.RelayLatency(Clock::now() - outbox_.front().relayed_from);
        }
        outbox_.pop_front();
        if (outbox_.empty() && !close_when_sent_.empty()) {
            DoClose(close_when_sent_);
        }
    }
}

asio::awaitable<void> Session::Watchdog(std::shared_ptr<Session> self) {
    (void)self;
    const auto idle = config_.idle;
    while (Open()) {
        // A few checks per period keep each close within a quarter of it of its limit.
        const auto period = announced_ ? idle : std::min(idle, config_.connect_wait);
        watchdog_timer_.expires_after(std::max(ServerConfig::Millis(10), period / 4));
        asio::error_code ec;
        co_await watchdog_timer_.async_wait(asio::redirect_error(use_awaitable, ec));
        if (!Open()) {
            co_return;
        }
        const auto now = Clock::now();
        const auto quiet = now - last_heard_;
        if (!announced_ && now - opened_ >= config_.connect_wait) {
            Refuse(Refusal::Silent,
                   "no connect within " + std::to_string(config_.connect_wait.count()) + " ms");
        } else if (quiet >= idle) {
            Refuse(Refusal::Silent, "nothing heard for " + std::to_string(idle.count()) + " ms");
        } else if (quiet >= idle / 2 && !probed_ && announced_) {
            probed_ = true;
            transport_->Send(MessageEncoder().Encode({Actions::kMakeMove, ""}));
        }
    }
}

bool Session::WithinRate(Clock::time_point now) {
    const auto limit = static_cast<size_t>(config_.max_messages_per_second);
    recent_.push_back(now);
    if (recent_.size() <= limit) {
        return true;
    }
    // limit + 1 messages inside one second is one too many.
    const bool too_fast = now - recent_.front() < std::chrono::seconds(1);
    recent_.pop_front();
    return !too_fast;
}

// A bucket that fills at the limit per second and holds a second's worth: bursts of an honest
// client pass, a steady stream over the limit does not.
bool Session::WithinByteRate(size_t bytes, Clock::time_point now) {
    const auto limit = double(config_.max_bytes_per_second);
    const double refill = std::chrono::duration<double>(now - budget_time_).count() * limit;
    budget_time_ = now;
    byte_budget_ = std::min(limit, byte_budget_ + refill) - double(bytes);
    return byte_budget_ >= 0;
}
