#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// A kept copy's rows as runs of clear (alpha 0), opaque (alpha 255) and mixed pixels, so that
// drawing it skips what leaves the target as it is and copies what replaces it. A clear or
// opaque stretch too short to pay for a run of its own goes into a mixed run: blending gives
// those pixels the same result.
class AlphaRuns {
  public:
    enum class Kind : uint8_t { kClear, kOpaque, kMixed };
    struct Run {
        int x = 0;
        int n = 0;
        Kind kind = Kind::kMixed;
        bool operator==(const Run&) const = default;
    };

    // Rows of `w` pixels, `pitch` bytes apart.
    void Build(const void* pixels, int pitch, int w, int h);
    bool Built() const { return !first_.empty(); }
    void Reset() {
        runs_.clear();
        first_.clear();
    }
    // Row y's runs, left to right, together covering the row.
    std::span<const Run> Row(int y) const {
        return {runs_.data() + first_[static_cast<size_t>(y)],
                runs_.data() + first_[static_cast<size_t>(y) + 1]};
    }

    static constexpr int kShortest = 8;

  private:
    void AddRow(const Uint32* row, int w);

    std::vector<Run> runs_;
    std::vector<uint32_t> first_;  // row y's runs start at first_[y]
};

}  // namespace engine
