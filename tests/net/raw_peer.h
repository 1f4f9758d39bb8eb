#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/message.h"
#include "net/message_decoder.h"

// Blocking loopback sockets with timeouts for tests: one end of a conversation spoken in raw
// frames, with no part of the code under test in between.
class RawPeer {
  public:
    using Millis = std::chrono::milliseconds;

    explicit RawPeer(int fd) : fd_(fd) {}
    // Connects to 127.0.0.1:port; `receive_buffer` > 0 shrinks the socket's receive buffer first.
    static RawPeer Connect(uint16_t port, int receive_buffer = 0);
    // Connects to 127.0.0.1:port from the loopback address `source` (127.x.y.z), for servers
    // that count connections per address.
    static RawPeer ConnectFrom(const std::string& source, uint16_t port);
    RawPeer(RawPeer&& other) noexcept;
    RawPeer& operator=(RawPeer&&) = delete;
    ~RawPeer();

    // False when the other end is gone.
    bool SendBytes(const std::vector<uint8_t>& bytes);
    bool Send(const Message& message);
    // The next message, or none when `timeout` passes or the connection ends first. Empty
    // "makemove" messages (the server's keep-alive probes) are skipped unless asked for.
    std::optional<Message> Read(Millis timeout = Millis(3000), bool skip_probes = true);
    // Reads until a message with `action` arrives; none on timeout or close.
    std::optional<Message> ReadUntil(const std::string& action, Millis timeout = Millis(3000));
    // True when the other end closed the connection within `timeout` (messages are discarded).
    bool WaitClosed(Millis timeout = Millis(3000));
    // No message and no close within `window`.
    bool Quiet(Millis window = Millis(200));
    void Shutdown();

  private:
    int ReadSome(Millis timeout);  // >0 bytes, 0 closed, -1 timeout

    int fd_ = -1;
    MessageDecoder decoder_;
    std::deque<Message> pending_;
    bool closed_ = false;
};

class RawListener {
  public:
    // Bound to 127.0.0.1 on `port` (0: a free one); `backlog` 0 takes one connection that is
    // never accepted and leaves every later connect unanswered.
    explicit RawListener(uint16_t port = 0, int backlog = 16);
    ~RawListener();
    uint16_t Port() const { return port_; }
    std::optional<RawPeer> Accept(RawPeer::Millis timeout = RawPeer::Millis(3000));

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
};
