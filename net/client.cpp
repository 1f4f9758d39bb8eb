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

}  // namespace

Client::Client(std::string address, uint16_t port, LogFn log)
    : address_(std::move(address)),
      port_(port),
      log_(log ? std::move(log) : LogFn(Console)),
      work_(asio::make_work_guard(io_)),
      socket(io_),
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
        const asio::ip::address_v4 address = asio::ip::make_address_v4(address_);
        const asio::ip::tcp::endpoint endpoint(address, port_);
        log_("ipAddress " + address.to_string());
        log_("remoteEP " + address.to_string() + ":" + std::to_string(port_));
        asio::post(io_, [this, endpoint] { StartConnect(endpoint); });
    } catch (const std::exception& e) {
        log_(std::string("Connect failed: ") + e.what());
        asio::post(io_, [this] { LinkDown(); });
    }
}

void Client::Send(const Message& message) {
    if (closed_) {
        ConsoleError("Send after Close, dropped: " + message.ToString());
        return;
    }
    log_("sent > " + message.ToString());
    std::vector<uint8_t> frame;
    try {
        frame = encoder.Encode(message);
    } catch (const std::exception& e) {
        ConsoleError(std::string("Cannot frame message, dropped: ") + e.what());
        return;
    }
    asio::post(io_, [this, frame = std::move(frame)]() mutable { Enqueue(std::move(frame)); });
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

void Client::Close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    log_("Closing..");
    asio::post(io_, [this] {
        asio::error_code ignored;
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    });
    // With the socket closed every pending completion finishes aborted and run() returns.
    work_.reset();
    thread_.join();
}

void Client::StartConnect(asio::ip::tcp::endpoint endpoint) {
    if (link_ != Link::Idle) {
        ConsoleError("Connect called twice; ignored");
        return;
    }
    asio::error_code error;
    socket.open(endpoint.protocol(), error);
    if (error) {
        ConsoleError("Cannot make socket: " + error.message());
        LinkDown();
        return;
    }
    link_ = Link::Connecting;
    socket.async_connect(endpoint, [this](const asio::error_code& e) { ConnectCallback(e); });
}

void Client::ConnectCallback(const asio::error_code& error) {
    if (error) {
        ConsoleError("Connect failed: " + error.message());
        LinkDown();
        return;
    }
    asio::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);  // moves are tiny and urgent
    const auto remote = socket.remote_endpoint(ignored);
    Console("Socket connected to " + remote.address().to_string() + ":" +
            std::to_string(remote.port()));
    link_ = Link::Connected;
    Receive();
    StartWrite();
}

void Client::Receive() {
    if (!info_) {
        info_ = std::make_unique<ClientInfo>();
        info_->workSocket = &socket;
    }
    info_->workSocket->async_read_some(
        asio::buffer(info_->buffer),
        [this](const asio::error_code& e, size_t n) { ReceiveCallback(e, n); });
}

void Client::ReceiveCallback(const asio::error_code& error, size_t received) {
    if (error == asio::error::eof || (!error && received == 0)) {
        return;  // the server closed its side: receiving just stops
    }
    if (error) {
        if (error != asio::error::operation_aborted) {
            ConsoleError("Receive failed: " + error.message());
        }
        return;
    }
    std::vector<Message> decoded;
    try {
        decoded = decoder.Decode(std::span<const uint8_t>(info_->buffer.data(), received));
    } catch (const std::exception& e) {
        ConsoleError(std::string("Bad frame from server, receiving stopped: ") + e.what());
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

void Client::Enqueue(std::vector<uint8_t> frame) {
    switch (link_) {
        case Link::Connecting:
            outbox_.push_back(std::move(frame));
            break;
        case Link::Connected:
            outbox_.push_back(std::move(frame));
            StartWrite();
            break;
        case Link::Idle:
        case Link::Down:
            ConsoleError("Not connected; message of " + std::to_string(frame.size()) +
                         " bytes dropped");
            break;
    }
}

void Client::StartWrite() {
    if (writing_ || outbox_.empty() || link_ != Link::Connected) {
        return;
    }
    writing_ = true;
    asio::async_write(socket, asio::buffer(outbox_.front()),
                      [this](const asio::error_code& e, size_t n) { SendCallback(e, n); });
}

void Client::SendCallback(const asio::error_code& error, size_t sent) {
    writing_ = false;
    if (error) {
        if (error != asio::error::operation_aborted) {
            ConsoleError("Send failed: " + error.message());
        }
        LinkDown();
        return;
    }
    Console("Sent " + std::to_string(sent) + " bytes to server.");
    outbox_.pop_front();
    StartWrite();
}

void Client::LinkDown() {
    link_ = Link::Down;
    for (const std::vector<uint8_t>& frame : outbox_) {
        ConsoleError("Not connected; message of " + std::to_string(frame.size()) +
                     " bytes dropped");
    }
    outbox_.clear();
}
