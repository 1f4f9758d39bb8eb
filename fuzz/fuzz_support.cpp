/*
 * Ends a failed run and turns an input into repeatable play: the same bytes give the same Hash,
 * which seeds the Dice that pick the moves in PlayAFewMoves.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "rules/move_generation.h"
#include "rules/rules_match.h"

namespace Fuzz {

namespace {

// A board of exactly 1024 tiles is still played; a larger one is skipped.
constexpr size_t kMaxPlayedTiles = 32 * 32;
constexpr int kTurns = 6;

}  // namespace

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz expectation failed: %s\n", what.c_str());
    std::abort();
}

uint64_t Hash(std::span<const uint8_t> data) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : data) {
        // Xor before multiply is what makes this FNV-1a rather than FNV-1; the product wraps
        // modulo 2^64.
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

uint64_t Dice::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void PlayAFewMoves(Tafl::BoardPtr board, uint64_t seed) {
    if (board == nullptr || board->tiles.size() > kMaxPlayedTiles)
        return;
    RulesMatch match(std::move(board));
    Dice dice(seed);
    std::vector<Tafl::Move> moves;
    std::vector<std::string> events;
    for (int turn = 0; turn < kTurns && match.Active(); ++turn) {
        moves.clear();
        GenerateMoves(match.Board(), match.Board().GetTiles(), match.CurrentTeam(), moves);
        // A side with nothing to play ends the run here; Below(0) would divide by zero.
        if (moves.empty())
            return;
        const Tafl::Move move = moves[dice.Below(moves.size())];
        const std::string refusal = match.Play(move, events);
        Require(refusal.empty(), "generated move " + move.ToString() + " refused: " + refusal);
    }
}

}  // namespace Fuzz
