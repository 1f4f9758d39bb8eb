#pragma once

#include <cstdint>
#include <vector>

#include "rules/position.h"

namespace Tafl {

// Leaves of the move tree below a position, the attackers moving first, with the position's
// own generator and make/undo; finished games are searched on. The last ply is counted, not
// made. The buffers are made once, so a count allocates nothing.
class Perft {
  public:
    struct Branch {
        PackedMove move;
        uint64_t leaves;
    };

    // `position` is walked in place and left as it was; depth 1 or more.
    Perft(Position& position, int depth);
    uint64_t Count();
    // The leaves below each move of the first ply, in generation order.
    std::vector<Branch> Divide();

  private:
    uint64_t Walk(int depth, int team);

    struct Ply {
        std::vector<PackedMove> moves;
        Position::Captures captures;
    };
    Position& position_;
    int depth_;
    std::vector<Ply> plies_;
};

}  // namespace Tafl
