#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One WebSocket connection's handshake and message framing over bytes the caller moves to and
// from its socket (the codec has none). Binary messages carry the game's frame stream: their
// payloads, taken together, are the bytes a TCP client would have sent. A text message, an
// oversized message, a broken handshake or a protocol error ends the connection.
//
// Built as C++17 (WebSocket++ 0.8.2 does not compile as C++20): only standard types cross this
// header. Not thread-safe; one codec belongs to one connection.
class WsCodec {
  public:
    // Bytes to write to the socket, in order (the handshake, messages, pongs, a close).
    using WireFn = std::function<void(std::vector<uint8_t> bytes)>;

    // The accepting side; messages over `max_message` bytes are refused.
    static std::unique_ptr<WsCodec> Server(WireFn wire, size_t max_message);
    // The connecting side (tests and tools): sends its handshake for ws://host/ at once.
    static std::unique_ptr<WsCodec> Client(WireFn wire, const std::string& host,
                                           size_t max_message);
    virtual ~WsCodec() = default;

    // Feeds bytes read from the socket; the payloads of whole binary messages are appended to
    // `stream`. Returns why the connection is over (then nothing more is to be fed), else "".
    virtual std::string Receive(const uint8_t* bytes, size_t size,
                                std::vector<uint8_t>& stream) = 0;
    // One binary message; dropped unless Open().
    virtual void Send(const uint8_t* bytes, size_t size) = 0;
    // One text message (tests: what a client must not send).
    virtual void SendText(const std::string& text) = 0;
    // The handshake is done and no close has begun.
    virtual bool Open() const = 0;
    virtual void SetMaxMessage(size_t max_message) = 0;
};
