/*
 * Adapts the WebSocket codec to the transport interface: received wire bytes go in, the payload
 * bytes of whole binary messages come out, and a message still incomplete yields an empty span.
 */
#include "server/ws_transport.h"

#include "net/frame_limits.h"

WsTransport::WsTransport(WireFn wire)
    : codec_(WsCodec::Server(std::move(wire), MaxMessage(FrameLimits::kMaxContentLength))) {}

std::span<const uint8_t> WsTransport::FromWire(std::span<const uint8_t> wire,
                                               std::string& refusal) {
    // The returned span views this buffer, so it is good only until the next call.
    stream_.clear();
    refusal = codec_->Receive(wire.data(), wire.size(), stream_);
    return stream_;
}

void WsTransport::Send(std::vector<uint8_t> frames) {
    codec_->Send(frames.data(), frames.size());
}

void WsTransport::SetMaxContentLength(size_t content) {
    codec_->SetMaxMessage(MaxMessage(content));
}

size_t WsTransport::MaxMessage(size_t content) {
    return 2 + FrameLimits::kMaxHeaderLength + content;
}
