#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "net/message.h"
#include "net/message_decoder.h"

// A blocking loopback connection that speaks frames, for the load tools: connects from a chosen
// 127.x.y.z source address (the server counts addresses), sends messages or raw bytes, reads
// messages with a timeout.
class FrameSocket {
  public:
    using Millis = std::chrono::milliseconds;

    // None when the connection cannot be made.
    static std::optional<FrameSocket> Open(const std::string& source, uint16_t port);
    FrameSocket(FrameSocket&& other) noexcept;
    FrameSocket& operator=(FrameSocket&& other) noexcept;
    ~FrameSocket();

    // False once the other end is gone.
    bool Send(const Message& message);
    bool SendBytes(std::span<const uint8_t> bytes);
    // The next message with `action`, or none on timeout or close.
    std::optional<Message> ReadUntil(const std::string& action, Millis timeout);
    bool Closed() const { return closed_; }

  private:
    explicit FrameSocket(int fd) : fd_(fd) {}

    int fd_ = -1;
    MessageDecoder decoder_;
    std::deque<Message> pending_;
    bool closed_ = false;
};
