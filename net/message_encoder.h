#pragma once

#include <cstdint>
#include <vector>

#include "net/message.h"

// Turns one message into one frame: a 2-byte big-endian header length, the header's JSON, the
// message's JSON. Holds no state.
class MessageEncoder {
  public:
    std::vector<uint8_t> Encode(const Message& message) const;
};
