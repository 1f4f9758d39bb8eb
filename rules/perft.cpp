/*
 * Counts move tree leaves by walking one Position in place: generate, make, recurse, undo. Each
 * remaining depth has its own buffers, so a deeper level cannot overwrite the list being looped
 * over above it.
 */
#include "rules/perft.h"

#include <algorithm>

namespace Tafl {

Perft::Perft(Position& position, int depth) : position_(position), depth_(depth) {
    // Slots are indexed by remaining depth, so depth 3 uses slots up to 3.
    plies_.resize(size_t(std::max(depth, 1)) + 1);
    for (Ply& ply : plies_)
        ply.moves.reserve(position.MoveCapacity());
}

uint64_t Perft::Count() {
    return Walk(depth_, kAttackers);
}

std::vector<Perft::Branch> Perft::Divide() {
    std::vector<Branch> branches;
    Ply& ply = plies_[size_t(depth_)];
    ply.moves.clear();
    position_.GenerateMoves(kAttackers, ply.moves);
    for (const PackedMove m : ply.moves) {
        position_.MakeMove(MoveFrom(m), MoveTo(m), ply.captures);
        // At depth 1 the move itself is the leaf; calling Walk with 0 would count the replies
        // instead.
        const uint64_t leaves = depth_ <= 1 ? 1 : Walk(depth_ - 1, kDefenders);
        position_.UndoMove(MoveFrom(m), MoveTo(m), ply.captures);
        branches.push_back({m, leaves});
    }
    return branches;
}

uint64_t Perft::Walk(int depth, int team) {
    if (depth <= 1)
        return position_.CountMoves(team);
    Ply& ply = plies_[size_t(depth)];
    ply.moves.clear();
    position_.GenerateMoves(team, ply.moves);
    uint64_t leaves = 0;
    const int next = team == kAttackers ? kDefenders : kAttackers;
    for (const PackedMove m : ply.moves) {
        position_.MakeMove(MoveFrom(m), MoveTo(m), ply.captures);
        leaves += Walk(depth - 1, next);
        // The undo needs the captures of this very move, so they stay in this level's slot until
        // the recursion returns.
        position_.UndoMove(MoveFrom(m), MoveTo(m), ply.captures);
    }
    return leaves;
}

}  // namespace Tafl
