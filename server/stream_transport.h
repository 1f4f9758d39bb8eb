#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What carries a connection's frame stream over its socket: the bytes as they are (TCP) or the
// payloads of WebSocket messages. The session reads and writes the socket, counts and decodes
// the stream; only the transport knows what else is on the wire.
class StreamTransport {
  public:
    // Bytes to write to the socket, in order.
    using WireFn = std::function<void(std::vector<uint8_t> bytes)>;
    using Factory = std::function<std::unique_ptr<StreamTransport>(WireFn wire)>;

    virtual ~StreamTransport() = default;

    // The stream bytes in what was read from the socket (valid until the next call); sets
    // `refusal` when the connection is to be closed.
    virtual std::span<const uint8_t> FromWire(std::span<const uint8_t> wire,
                                              std::string& refusal) = 0;
    // Encoded frames to send.
    virtual void Send(std::vector<uint8_t> frames) = 0;
    // The largest frame content the peer may send now (a WebSocket message must hold a frame).
    virtual void SetMaxContentLength(size_t content) = 0;
};

// The stream is the wire.
class TcpTransport : public StreamTransport {
  public:
    explicit TcpTransport(WireFn wire) : wire_(std::move(wire)) {}
    std::span<const uint8_t> FromWire(std::span<const uint8_t> wire, std::string&) override {
        return wire;
    }
    void Send(std::vector<uint8_t> frames) override { wire_(std::move(frames)); }
    void SetMaxContentLength(size_t) override {}

  private:
    WireFn wire_;
};
