// The frame decoder fed one byte stream cut in different ways: whatever the cut points, every
// chunk must give the messages completed inside it, and a bad frame must be reported in the
// chunk holding the byte that made it bad.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/compression.h"
#include "net/decode_error.h"
#include "net/message_decoder.h"

namespace {

using Bytes = std::span<const uint8_t>;

// The stream read one byte at a time: each message with the offset of its last byte, and the
// offset of the byte that was refused, if one was.
struct Reference {
    std::vector<std::pair<size_t, Message>> messages;
    std::optional<size_t> error_at;
};

MessageDecoder MakeDecoder(MessageDecoder::MapValues maps, size_t limit) {
    MessageDecoder decoder(maps);
    decoder.SetMaxContentLength(limit);
    return decoder;
}

Reference ByteByByte(Bytes stream, size_t limit) {
    MessageDecoder decoder = MakeDecoder(MessageDecoder::MapValues::Inflate, limit);
    Reference ref;
    for (size_t i = 0; i < stream.size(); ++i) {
        try {
            for (Message& m : decoder.Decode(stream.subspan(i, 1)))
                ref.messages.emplace_back(i, std::move(m));
        } catch (const DecodeError&) {
            ref.error_at = i;
            break;
        }
    }
    return ref;
}

// Feeds the stream in chunks ending at `ends` (ascending, the last one the stream's size).
void CheckCuts(Bytes stream, const std::vector<size_t>& ends, const Reference& ref, size_t limit) {
    MessageDecoder decoder = MakeDecoder(MessageDecoder::MapValues::Inflate, limit);
    size_t start = 0;
    size_t next = 0;
    for (size_t end : ends) {
        const bool error_here = ref.error_at && *ref.error_at >= start && *ref.error_at < end;
        std::vector<Message> got;
        try {
            got = decoder.Decode(stream.subspan(start, end - start));
        } catch (const DecodeError& e) {
            Fuzz::Require(error_here,
                          "error in a chunk without the bad byte: " + std::string(e.what()));
            return;
        }
        Fuzz::Require(!error_here, "bad byte in a chunk that decoded");
        for (const Message& m : got) {
            Fuzz::Require(next < ref.messages.size() && ref.messages[next].first < end &&
                              ref.messages[next].second == m,
                          "chunk gave a message other than the next one: " + m.ToString());
            ++next;
        }
        Fuzz::Require(next == ref.messages.size() || ref.messages[next].first >= end,
                      "chunk held back a complete message");
        start = end;
    }
}

std::vector<size_t> RandomCuts(size_t size, Fuzz::Dice& dice) {
    std::vector<size_t> ends;
    size_t at = 0;
    while (at < size) {
        // Mostly small chunks, now and then a large one, as a socket delivers them.
        const size_t step = dice.Below(8) == 0 ? 1 + dice.Below(4096) : 1 + dice.Below(16);
        at = std::min(size, at + step);
        ends.push_back(at);
    }
    return ends;
}

// Cuts just after each message and after the first byte of the next one's length prefix.
std::vector<size_t> CutsAtFrames(size_t size, const Reference& ref) {
    std::vector<size_t> ends;
    for (const auto& [last, message] : ref.messages) {
        for (size_t end : {last + 1, last + 2}) {
            if (end < size && (ends.empty() || end > ends.back()))
                ends.push_back(end);
        }
    }
    ends.push_back(size);
    return ends;
}

// Keeping map values as they came must give the same messages once they are inflated.
void CheckKeptMaps(Bytes stream, const Reference& ref, size_t limit) {
    if (ref.error_at)
        return;
    MessageDecoder decoder = MakeDecoder(MessageDecoder::MapValues::Keep, limit);
    std::vector<Message> kept = decoder.Decode(stream);
    Fuzz::Require(kept.size() == ref.messages.size(), "keeping maps changed the message count");
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].action == "map")
            kept[i].value = Compression::Decompress(kept[i].value);
        Fuzz::Require(kept[i] == ref.messages[i].second, "a kept map inflates differently");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes stream(data, size);
    const uint64_t seed = Fuzz::Hash(stream);
    // The server lowers the content limit; both limits must behave alike.
    const size_t limit = seed % 4 == 0 ? 512 : FrameLimits::kMaxContentLength;
    const Reference ref = ByteByByte(stream, limit);
    Fuzz::Dice dice(seed);
    CheckCuts(stream, {size}, ref, limit);
    CheckCuts(stream, RandomCuts(size, dice), ref, limit);
    CheckCuts(stream, RandomCuts(size, dice), ref, limit);
    CheckCuts(stream, CutsAtFrames(size, ref), ref, limit);
    CheckKeptMaps(stream, ref, limit);
    return 0;
}
