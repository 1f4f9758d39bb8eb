#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/message.h"
#include "net/message_decoder.h"
#include "server/websocket/ws_codec.h"

// A blocking loopback WebSocket client for tests, speaking the game's frames in binary
// messages through the same WebSocket library as the server. Connect returns once the
// handshake is done.
class WsPeer {
  public:
    using Millis = std::chrono::milliseconds;

    // Throws when the connection or the handshake fails.
    static std::unique_ptr<WsPeer> Connect(uint16_t port);
    ~WsPeer();
    WsPeer(const WsPeer&) = delete;
    WsPeer& operator=(const WsPeer&) = delete;

    // One frame in one binary message.
    bool Send(const Message& message);
    // Raw stream bytes in one binary message (part of a frame, several frames...).
    bool SendMessage(const std::vector<uint8_t>& stream);
    bool SendText(const std::string& text);
    // As RawPeer: the next message, skipping the server's empty "makemove" probes.
    std::optional<Message> Read(Millis timeout = Millis(3000));
    std::optional<Message> ReadUntil(const std::string& action, Millis timeout = Millis(3000));
    // True when the server ended the connection (a close or the socket) within `timeout`.
    bool WaitClosed(Millis timeout = Millis(3000));
    bool Quiet(Millis window = Millis(200));

  private:
    explicit WsPeer(int fd);
    bool Flush();
    int ReadSome(Millis timeout);  // >0 bytes, 0 closed, -1 timeout

    int fd_ = -1;
    std::vector<uint8_t> out_;  // written by the codec, sent by Flush
    std::unique_ptr<WsCodec> codec_;
    MessageDecoder decoder_;
    std::deque<Message> pending_;
    bool closed_ = false;
};
