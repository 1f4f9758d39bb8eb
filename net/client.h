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
#include <asio/steady_timer.hpp>

#include "net/link_status.h"
#include "net/message.h"
#include "net/message_decoder.h"
#include "net/message_encoder.h"

// The game's one TCP connection to the matchmaking server.
//
// Threads: Connect, Greet, Send, MessageReady, Next, Status, RetryNow and Close are called from
// the main thread; the socket's completions and timers run on the client's own I/O thread. The
// data they share (the queue of received messages and the link status) is under one lock held
// only for the copy or the list operation. The main thread drains the queue at its own pace:
//
//     while (std::optional<Message> msg = client.Next()) HandleResponse(*msg);
//
// Sends are framed before Send returns and go out whole, in call order; a send made while an
// attempt is under way waits for it. A connection that is refused, times out or is lost is tried
// again and again with growing pauses (RetryPolicy); every new connection opens with the
// greeting. What was waiting to go out when a connection failed, and whatever is sent while
// there is none, is dropped with a console line; the caller is never disturbed and learns of
// the link from Status(). Close joins the I/O thread.
class Client {
  public:
    static constexpr uint16_t kDefaultPort = 8080;
    using LogFn = std::function<void(const std::string&)>;

    // `log` receives the main-thread lines ("Connecting..", "sent > register, 3 bytes"); stdout
    // by default. `detail`, when set, receives the full text of every message sent.
    explicit Client(std::string address = "127.0.0.1", uint16_t port = kDefaultPort, LogFn log = {},
                    RetryPolicy retry = {}, LogFn detail = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void Connect();
    // The first frame of every connection from now on; on a live connection it goes out at once.
    // Not logged: a greeting is how the server knows the player.
    void Greet(const Message& message);
    void Send(const Message& message);
    bool MessageReady();
    // The oldest received message, or none when the queue is empty.
    std::optional<Message> Next();
    LinkStatus Status();
    // While waiting for the next attempt: make it now. Otherwise nothing.
    void RetryNow();
    // Shuts the connection down and joins the I/O thread. Idempotent; the destructor calls it.
    void Close();

  private:
    // The state of the one receive that is outstanding at any time; made once, reused.
    struct ClientInfo {
        asio::ip::tcp::socket* workSocket = nullptr;
        static constexpr int BufferSize = 1024;
        std::array<uint8_t, BufferSize> buffer{};
    };
    using Frame = std::vector<uint8_t>;
    using State = LinkStatus::State;

    // Main thread: the frame of `message`, or none (logged, naming `what`) if it cannot be.
    std::optional<Frame> Encode(const Message& message, const char* what);

    // I/O thread.
    void StartConnect(asio::ip::tcp::endpoint endpoint);
    void Attempt();
    void ConnectCallback(const asio::error_code& error);
    void Receive();
    void ReceiveCallback(const asio::error_code& error, size_t received);
    void Enqueue(Frame frame);
    void StartWrite();
    void SendCallback(const asio::error_code& error, size_t sent);
    void LinkLost(const std::string& why);
    void Failed(const std::string& why);
    void DropOutbox();
    void Publish();

    std::string address_;
    uint16_t port_;
    LogFn log_;
    LogFn detail_;
    RetryPolicy retry_;
    MessageEncoder encoder;

    std::mutex lock_;
    std::deque<Message> messages;  // guarded by lock_
    LinkStatus status_;            // guarded by lock_

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    asio::ip::tcp::socket socket;
    // I/O thread only, from here on.
    asio::steady_timer connect_timer_;
    asio::steady_timer retry_timer_;
    MessageDecoder decoder;  // a fresh one for every connection
    std::unique_ptr<ClientInfo> info_;
    asio::ip::tcp::endpoint endpoint_;
    LinkStatus link_;       // copied to status_ by Publish
    uint64_t attempt_ = 0;  // completions of an earlier attempt find it changed and stop
    bool timed_out_ = false;
    bool closing_ = false;
    std::optional<Frame> greeting_;
    std::deque<Frame> outbox_;
    bool writing_ = false;
    // Main thread only.
    bool closed_ = false;
    std::thread thread_;
};
