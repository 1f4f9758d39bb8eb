#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "net/message.h"
#include "net/message_decoder.h"
#include "net/message_encoder.h"

// The game's one TCP connection to the matchmaking server.
//
// Threads: Connect, Send, MessageReady, Next and Close are called from the main thread; the
// socket's completions run on the client's own I/O thread. The only data they share is the
// queue of received messages, under one lock held only for the list operation. The main thread
// drains it at its own pace:
//
//     while (std::optional<Message> msg = client.Next()) HandleResponse(*msg);
//
// Sends are framed before Send returns and go out whole, in call order; a send made while the
// connect is still under way waits for it. A failure (refused, lost, a bad frame) is written to
// the console and the affected messages are dropped; the caller is never disturbed. There is no
// reconnect: a stopped connection simply delivers nothing more. Close joins the I/O thread.
class Client {
  public:
    static constexpr uint16_t kDefaultPort = 8080;
    using LogFn = std::function<void(const std::string&)>;

    // `log` receives the main-thread lines ("Connecting..", "sent > ..."); stdout by default.
    explicit Client(std::string address = "127.0.0.1", uint16_t port = kDefaultPort,
                    LogFn log = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void Connect();
    void Send(const Message& message);
    bool MessageReady();
    // The oldest received message, or none when the queue is empty.
    std::optional<Message> Next();
    // Shuts the connection down and joins the I/O thread. Idempotent; the destructor calls it.
    void Close();

  private:
    // The state of the one receive that is outstanding at any time; made once, reused.
    struct ClientInfo {
        asio::ip::tcp::socket* workSocket = nullptr;
        static constexpr int BufferSize = 1024;
        std::array<uint8_t, BufferSize> buffer{};
    };
    enum class Link { Idle, Connecting, Connected, Down };

    // I/O thread.
    void StartConnect(asio::ip::tcp::endpoint endpoint);
    void ConnectCallback(const asio::error_code& error);
    void Receive();
    void ReceiveCallback(const asio::error_code& error, size_t received);
    void Enqueue(std::vector<uint8_t> frame);
    void StartWrite();
    void SendCallback(const asio::error_code& error, size_t sent);
    void LinkDown();

    std::string address_;
    uint16_t port_;
    LogFn log_;
    MessageEncoder encoder;
    MessageDecoder decoder;  // I/O thread only

    std::mutex lock_;
    std::deque<Message> messages;  // guarded by lock_

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    asio::ip::tcp::socket socket;
    std::unique_ptr<ClientInfo> info_;         // I/O thread only
    Link link_ = Link::Idle;                   // I/O thread only
    std::deque<std::vector<uint8_t>> outbox_;  // I/O thread only; front is being written
    bool writing_ = false;                     // I/O thread only
    bool closed_ = false;                      // main thread only
    std::thread thread_;
};
