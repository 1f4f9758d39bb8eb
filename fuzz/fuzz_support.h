#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "rules/board.h"

// What the fuzz targets share: a failed expectation aborts (libFuzzer keeps the input), and
// every choice a target makes comes from the input itself, so a finding replays exactly.
namespace Fuzz {

[[noreturn]] void Fail(const std::string& what);
inline void Require(bool ok, const std::string& what) {
    if (!ok)
        Fail(what);
}

// FNV-1a of the input: the seed of a target's choices.
uint64_t Hash(std::span<const uint8_t> data);

// splitmix64: small, and the same on every machine.
class Dice {
  public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    // 0 .. n-1; n > 0.
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

  private:
    uint64_t state_;
};

// Plays a few of the generated moves on `board` with the full rules of a match; every move the
// generator offers must be accepted. Large boards are left alone to keep runs quick.
void PlayAFewMoves(Tafl::BoardPtr board, uint64_t seed);

}  // namespace Fuzz
