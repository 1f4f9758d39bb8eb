/*
 * Turns text into the base64 form of a gzip stream and back. Each string overload adds the base64
 * layer around the vector overload, which does the zlib work: decompression loops over a fixed
 * block and appends to the result, while compression makes one call into a buffer sized
 * beforehand. Failures while inflating throw DecodeError, those while deflating a plain
 * std::runtime_error. No state is kept between calls.
 */
#include "net/compression.h"

#include <array>
#include <memory>

#include <zlib.h>

#include "net/base64.h"
#include "net/decode_error.h"
#include "net/frame_limits.h"
#include "net/utf8.h"

namespace {

constexpr int kGzipWindow = 15 + 16;  // 16: gzip wrapper, not zlib's
constexpr size_t kBlock = 4096;

// Frees zlib's internal state when the guard goes out of scope, so the throws in the inflate loop
// do not leak it. The guard is made only after a successful init and does not own the z_stream
// itself, which lives on the stack.
struct InflateEnd {
    void operator()(z_stream* zs) const { inflateEnd(zs); }
};
struct DeflateEnd {
    void operator()(z_stream* zs) const { deflateEnd(zs); }
};

}  // namespace

std::string Compression::Decompress(const std::string& input) {
    const std::vector<uint8_t> plain = Decompress(Base64::Decode(input));
    std::string text(plain.begin(), plain.end());
    if (!Utf8::IsValid(text)) {
        throw DecodeError("decompressed text is not UTF-8");
    }
    return text;
}

std::vector<uint8_t> Compression::Decompress(const std::vector<uint8_t>& input) {
    z_stream zs{};
    if (inflateInit2(&zs, kGzipWindow) != Z_OK) {
        throw DecodeError("cannot start gzip decompression");
    }
    std::unique_ptr<z_stream, InflateEnd> guard(&zs);
    zs.next_in = const_cast<Bytef*>(input.data());
    zs.avail_in = static_cast<uInt>(input.size());

    std::vector<uint8_t> out;
    std::array<uint8_t, kBlock> block;
    for (;;) {
        zs.next_out = block.data();
        zs.avail_out = static_cast<uInt>(block.size());
        const int status = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = block.size() - zs.avail_out;
        // Checked before the block is appended, so the result never passes the limit. Exactly
        // 4194304 bytes are accepted; one more throws.
        if (out.size() + produced > FrameLimits::kMaxInflatedLength) {
            throw DecodeError("gzip stream inflates past " +
                              std::to_string(FrameLimits::kMaxInflatedLength) + " bytes");
        }
        out.insert(out.end(), block.begin(), block.begin() + static_cast<long>(produced));
        if (status == Z_STREAM_END) {
            return out;
        }
        // No progress and no input left means the stream ended early. Empty input lands here on
        // the first turn.
        if (status == Z_BUF_ERROR && zs.avail_in == 0) {
            throw DecodeError("gzip stream is truncated");
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            throw DecodeError(std::string("gzip stream cannot be read: ") +
                              (zs.msg ? std::string(zs.msg) : "error " + std::to_string(status)));
        }
    }
}

// The text is not checked for UTF-8 here, but Decompress refuses anything else on the way back.
std::string Compression::Compress(const std::string& input) {
    return Base64::Encode(Compress(std::vector<uint8_t>(input.begin(), input.end())));
}

std::vector<uint8_t> Compression::Compress(const std::vector<uint8_t>& input) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("cannot start gzip compression");
    }
    std::unique_ptr<z_stream, DeflateEnd> guard(&zs);
    // deflateBound needs the initialised stream. Its worst-case size lets a single Z_FINISH call
    // complete, so any status but Z_STREAM_END below is a failure.
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(input.size())));
    zs.next_in = const_cast<Bytef*>(input.data());
    zs.avail_in = static_cast<uInt>(input.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("gzip compression failed");
    }
    out.resize(zs.total_out);
    return out;
}
