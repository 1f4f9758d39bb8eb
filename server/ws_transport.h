#pragma once

#include "server/stream_transport.h"
#include "server/websocket/ws_codec.h"

// The stream in binary WebSocket messages: one message per frame batch sent, any split of the
// stream over the messages received. A message may hold at most one largest frame.
class WsTransport : public StreamTransport {
  public:
    explicit WsTransport(WireFn wire);
    std::span<const uint8_t> FromWire(std::span<const uint8_t> wire, std::string& refusal) override;
    void Send(std::vector<uint8_t> frames) override;
    void SetMaxContentLength(size_t content) override;

    // The message size that holds one frame with `content` bytes of content.
    static size_t MaxMessage(size_t content);

  private:
    std::unique_ptr<WsCodec> codec_;
    std::vector<uint8_t> stream_;
};
