#include "net/message_encoder.h"

#include <stdexcept>
#include <string>

#include "net/frame_limits.h"

std::vector<uint8_t> MessageEncoder::Encode(const Message& message) const {
    const std::string content = ToJson(message);
    // A frame the other end would refuse is our own bug; say so here, not on the far side.
    if (content.size() > FrameLimits::kMaxContentLength) {
        throw std::length_error("message of " + std::to_string(content.size()) +
                                " bytes is over the frame limit");
    }
    const std::string header = ToJson(Header::For(static_cast<int32_t>(content.size())));

    std::vector<uint8_t> frame;
    frame.reserve(2 + header.size() + content.size());
    frame.push_back(static_cast<uint8_t>(header.size() >> 8));
    frame.push_back(static_cast<uint8_t>(header.size() & 0xFF));
    frame.insert(frame.end(), header.begin(), header.end());
    frame.insert(frame.end(), content.begin(), content.end());
    return frame;
}
