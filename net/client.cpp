/*
 * Keeps a TCP connection to a server, queues framed messages both ways and connects again after a
 * failure until closed. Public calls post their work to io_, whose one thread alone handles the
 * socket, the timers, link_ and outbox_. Received messages and a copy of the link's state come
 * back under lock_, for Next and Status to fetch. Each asynchronous completion carries the number
 * of the attempt that began it and is ignored once attempt_ has moved on.
 */
#include "net/client.h"

#include <iostream>

#include <asio/connect.hpp>
#include <asio/ip/address_v4.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

namespace {

// Completion lines go to the console, as plain lines; errors to stderr.
void Console(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}
void ConsoleError(const std::string& line) {
    std::cerr << line << '\n' << std::flush;
}

// Whole seconds are shortened: 3000 gives "3 s", 1500 stays "1500 ms".
std::string Seconds(std::chrono::milliseconds delay) {
    const long long ms = delay.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

// The thread runs at once, and the work guard keeps run() from returning while nothing is pending.
// Members are built in the order of their declaration, so thread_ must be declared after those its
// thread uses.
Client::Client(std::string address, uint16_t port, LogFn log, RetryPolicy retry, LogFn detail)
    : address_(std::move(address)),
      port_(port),
      log_(log ? std::move(log) : LogFn(Console)),
      detail_(std::move(detail)),
      retry_(retry),
      work_(asio::make_work_guard(io_)),
      socket(io_),
      connect_timer_(io_),
      retry_timer_(io_),
      thread_([this] { io_.run(); }) {}

Client::~Client() {
    Close();
}

void Client::Connect() {
    if (closed_) {
        return;
    }
    log_("Connecting..");
    try {
        // Only a numeric IPv4 address is accepted; a host name throws and the link ends as
        // Stopped.
        const asio::ip::address_v4 address = asio::ip::make_address_v4(address_);
        const asio::ip::tcp::endpoint endpoint(address, port_);
        log_("ipAddress " + address.to_string());
        log_("remoteEP " + address.to_string() + ":" + std::to_string(port_));
        asio::post(io_, [this, endpoint] { StartConnect(endpoint); });
    } catch (const std::exception& e) {
        // No attempt can ever work: nothing is retried.
        log_(std::string("Connect failed: ") + e.what());
        asio::post(io_, [this] {
            link_.state = State::Stopped;
            Publish();
        });
    }
}

// The greeting is stored and goes out first on each later connection. While not yet connected it
// is only stored, since ConnectCallback will queue it.
void Client::Greet(const Message& message) {
    if (closed_) {
        return;
    }
    std::optional<Frame> framed = Encode(message, "the greeting");
    if (!framed) {
        return;
    }
    asio::post(io_, [this, frame = std::move(*framed)] {
        greeting_ = frame;
        if (link_.state == State::Connected) {
            Enqueue(frame);
        }
    });
}

// Framing happens on the calling thread, and the posted frames keep the order of the calls.
// Returning does not mean sent: Enqueue drops the frame when no connection is open or being made.
void Client::Send(const Message& message) {
    if (closed_) {
        ConsoleError("Send after Close, dropped: " + message.Summary());
        return;
    }
    log_("sent > " + message.Summary());
    if (detail_) {
        detail_("sent > " + message.ToString());
    }
    std::optional<Frame> framed = Encode(message, "message");
    if (!framed) {
        return;
    }
    asio::post(io_, [this, frame = std::move(*framed)]() mutable { Enqueue(std::move(frame)); });
}

std::optional<Client::Frame> Client::Encode(const Message& message, const char* what) {
    try {
        return encoder.Encode(message);
    } catch (const std::exception& e) {
        ConsoleError(std::string("Cannot frame ") + what + ", dropped: " + e.what());
        return std::nullopt;
    }
}

bool Client::MessageReady() {
    std::lock_guard guard(lock_);
    return !messages.empty();
}

std::optional<Message> Client::Next() {
    std::lock_guard guard(lock_);
    if (messages.empty()) {
        return std::nullopt;
    }
    Message message = std::move(messages.front());
    messages.pop_front();
    return message;
}

LinkStatus Client::Status() {
    std::lock_guard guard(lock_);
    return status_;
}

void Client::RetryNow() {
    if (closed_) {
        return;
    }
    asio::post(io_, [this] {
        if (link_.state == State::Waiting) {
            // The timer may already have expired with its completion queued; Attempt raises
            // attempt_, so that completion does nothing.
            retry_timer_.cancel();
            Attempt();
        }
    });
}

// Must not run on the io_ thread, which cannot join itself. A second call returns at once, so the
// destructor may follow an explicit Close.
void Client::Close() {
    if (closed_) {
        return;
    }
    // closed_ turns away further public calls, while closing_ is set on the io_ thread to stop new
    // attempts there.
    closed_ = true;
    log_("Closing..");
    asio::post(io_, [this] {
        closing_ = true;
        ++attempt_;  // whatever is still pending belongs to no attempt now
        connect_timer_.cancel();
        retry_timer_.cancel();
        asio::error_code ignored;
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        outbox_.clear();
        link_.state = State::Stopped;
        Publish();
    });
    // With the socket closed and the timers cancelled every pending completion finishes
    // aborted and run() returns.
    work_.reset();
    thread_.join();
}

void Client::StartConnect(asio::ip::tcp::endpoint endpoint) {
    // An address that failed to parse leaves Stopped, so a later Connect is turned away here as
    // well.
    if (link_.state != State::Idle) {
        ConsoleError("Connect called twice; ignored");
        return;
    }
    endpoint_ = endpoint;
    Attempt();
}

void Client::Attempt() {
    if (closing_) {
        return;
    }
    const uint64_t attempt = ++attempt_;
    asio::error_code error;
    socket.close(error);  // what the last attempt left behind
    // Half a frame from the old connection must not be joined to the first bytes of the new one.
    decoder = MessageDecoder();
    // The old write's completion will be ignored and so cannot clear this; left set, it would
    // block writing for good.
    writing_ = false;
    timed_out_ = false;
    socket.open(endpoint_.protocol(), error);
    if (error) {
        Failed("Cannot make socket: " + error.message());
        return;
    }
    link_.state = State::Connecting;
    Publish();
    socket.async_connect(endpoint_, [this, attempt](const asio::error_code& e) {
        if (attempt == attempt_) {
            ConnectCallback(e);
        }
    });
    connect_timer_.expires_after(retry_.connect_timeout);
    connect_timer_.async_wait([this, attempt](const asio::error_code& e) {
        // The state is tested too, because the timer may expire just as the connect succeeds.
        if (!e && attempt == attempt_ && link_.state == State::Connecting) {
            timed_out_ = true;
            asio::error_code ignored;
            socket.close(ignored);  // the connect completes, aborted
        }
    });
}

void Client::ConnectCallback(const asio::error_code& error) {
    connect_timer_.cancel();
    // Tested before the error, which after a timeout would say only that the operation was
    // aborted.
    if (timed_out_) {
        Failed("Connect failed: no answer within " + Seconds(retry_.connect_timeout));
        return;
    }
    if (error) {
        Failed("Connect failed: " + error.message());
        return;
    }
    asio::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);  // moves are tiny and urgent
    const auto remote = socket.remote_endpoint(ignored);
    Console("Socket connected to " + remote.address().to_string() + ":" +
            std::to_string(remote.port()));
    link_.state = State::Connected;
    link_.failures = 0;
    ++link_.connections;
    Publish();
    if (greeting_) {
        // Messages sent while connecting are already queued; the greeting has to go ahead of them.
        outbox_.push_front(*greeting_);
    }
    Receive();
    StartWrite();
}

// One read is pending at a time: ReceiveCallback asks for the next after handling the bytes, so
// the shared buffer is not overwritten while in use.
void Client::Receive() {
    if (!info_) {
        info_ = std::make_unique<ClientInfo>();
        info_->workSocket = &socket;
    }
    const uint64_t attempt = attempt_;
    info_->workSocket->async_read_some(
        asio::buffer(info_->buffer), [this, attempt](const asio::error_code& e, size_t n) {
            if (attempt == attempt_ && link_.state == State::Connected) {
                ReceiveCallback(e, n);
            }
        });
}

void Client::ReceiveCallback(const asio::error_code& error, size_t received) {
    if (error == asio::error::eof || (!error && received == 0)) {
        LinkLost("The server closed the connection");
        return;
    }
    if (error) {
        LinkLost("Receive failed: " + error.message());
        return;
    }
    std::vector<Message> decoded;
    try {
        // A read may end inside a frame or hold several, so the result may be empty or have more
        // than one message.
        decoded = decoder.Decode(std::span<const uint8_t>(info_->buffer.data(), received));
    } catch (const std::exception& e) {
        // After a bad frame the start of the next is unknown, so the connection is given up.
        LinkLost(std::string("Bad frame from server: ") + e.what());
        return;
    }
    if (!decoded.empty()) {
        std::lock_guard guard(lock_);
        for (Message& message : decoded) {
            messages.push_back(std::move(message));
        }
    }
    Receive();
}

void Client::Enqueue(Frame frame) {
    switch (link_.state) {
        case State::Connecting:
            outbox_.push_back(std::move(frame));
            break;
        case State::Connected:
            outbox_.push_back(std::move(frame));
            StartWrite();
            break;
        case State::Idle:
        case State::Waiting:
        case State::Stopped:
            ConsoleError("Not connected; message of " + std::to_string(frame.size()) +
                         " bytes dropped");
            break;
    }
}

void Client::StartWrite() {
    // Only one write may run, as the pieces of two could mix in the stream. SendCallback starts
    // the next until the queue is empty.
    if (writing_ || outbox_.empty() || link_.state != State::Connected) {
        return;
    }
    writing_ = true;
    // The frame lives as long as its write, even when the connection fails under it.
    auto frame = std::make_shared<Frame>(std::move(outbox_.front()));
    outbox_.pop_front();
    const uint64_t attempt = attempt_;
    asio::async_write(socket, asio::buffer(*frame),
                      [this, attempt, frame](const asio::error_code& e, size_t n) {
                          if (attempt == attempt_ && link_.state == State::Connected) {
                              SendCallback(e, n);
                          }
                      });
}

void Client::SendCallback(const asio::error_code& error, size_t sent) {
    writing_ = false;
    if (error) {
        LinkLost("Send failed: " + error.message());
        return;
    }
    Console("Sent " + std::to_string(sent) + " bytes to server.");
    StartWrite();
}

void Client::LinkLost(const std::string& why) {
    // A working link was lost, so the count starts again: Failed makes it 1 and the delay is that
    // of a first failure.
    link_.failures = 0;
    Failed(why);
}

// One more failure in a row: the socket is closed and the next attempt waits its turn.
void Client::Failed(const std::string& why) {
    connect_timer_.cancel();
    asio::error_code ignored;
    socket.close(ignored);
    // What was queued for this connection is not carried to the next; only the stored greeting is
    // sent again.
    DropOutbox();
    if (closing_) {
        return;
    }
    ++link_.failures;
    const std::chrono::milliseconds delay = retry_.Delay(link_.failures);
    ConsoleError(why + "; trying again in " + Seconds(delay));
    link_.state = State::Waiting;
    link_.next_attempt = LinkStatus::Clock::now() + delay;
    Publish();
    // RetryNow and Close both raise attempt_, so a wait they cut short cannot start a second
    // attempt.
    const uint64_t attempt = attempt_;
    retry_timer_.expires_after(delay);
    retry_timer_.async_wait([this, attempt](const asio::error_code& e) {
        if (!e && attempt == attempt_ && link_.state == State::Waiting) {
            Attempt();
        }
    });
}

void Client::DropOutbox() {
    for (const Frame& frame : outbox_) {
        ConsoleError("Not connected; message of " + std::to_string(frame.size()) +
                     " bytes dropped");
    }
    outbox_.clear();
}

// The io_ thread uses link_ without a lock; other threads see only this copy, so each change has
// to be published.
void Client::Publish() {
    std::lock_guard guard(lock_);
    status_ = link_;
}
