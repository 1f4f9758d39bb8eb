/*
 * Generates, makes and undoes moves directly on a tiles array, and copies tiles and shuffles move
 * lists. Making a move works out the captures on a temporary position, then applies them to the
 * tiles and hands back the taken pieces; undoing needs that list together with the piece that
 * moved. Square indices run x + y * width.
 */
#include <memory>

#include "ai/ai.h"
#include "rules/move_generation.h"

using namespace Tafl;

std::vector<Move> AI::AllMoves(const Tiles& board_state, int team) const {
    std::vector<Move> moves;
    GenerateMoves(board_state, width, height, board->rules, team, moves);
    return moves;
}

int AI::NumMoves(const Tiles& board_state, int team) const {
    return static_cast<int>(AllMoves(board_state, team).size());
}

std::vector<Capture> AI::MakeMove(Tiles& board_state, int from, int to) {
    std::vector<Capture> captures;
    MakeMoveInto(board_state, from, to, captures);
    return captures;
}

// The move as the search makes it, on a position of the tiles: unlike play, the shield wall
// is scanned before the custodial victims leave, so a piece may be listed twice; undoing puts
// it back either way.
void AI::MakeMoveInto(Tiles& board_state, int from, int to, std::vector<Capture>& captures) {
    ++moves_evaled;
    Position position;
    position.Build(board_state, width, height, board->rules, ShieldWallOrder::BeforeRemoval);
    Position::Captures taken;
    position.MakeMove(position.CellOfIndex(from), position.CellOfIndex(to), taken);
    captures.clear();
    // All taken pieces are read before any square is cleared, so a square listed twice carries its
    // piece in both entries and undoing cannot put back null.
    for (const uint16_t cell : taken.cells) {
        const int x = position.X(cell);
        const int y = position.Y(cell);
        captures.emplace_back(board_state[size_t(x + y * width)]->piece, x, y);
    }
    board_state[size_t(to)]->piece = std::move(board_state[size_t(from)]->piece);
    board_state[size_t(from)]->piece = nullptr;
    for (const Capture& c : captures) {
        board_state[size_t(c.x + c.y * width)]->piece = nullptr;
    }
}

// `piece` is the mover and `captures` the list from making this same move; later moves must be
// undone first.
void AI::UndoMove(Tiles& board_state, const PiecePtr& piece, const Move& move,
                  const std::vector<Capture>& captures) const {
    board_state[size_t(Idx(move.to))]->piece = nullptr;
    board_state[size_t(Idx(move.from))]->piece = piece;
    for (const Capture& c : captures) {
        board_state[size_t(c.x + c.y * width)]->piece = c.piece;
    }
}

void AI::Shuffle(std::vector<Move>& moves) {
    int n = static_cast<int>(moves.size());
    while (n > 1) {
        // The last slot takes part in the draw, so an element may stay put: with n = 3, k must be
        // 0, 1 or 2, and slot 2 is then settled.
        const int k = rnd.NextInt(n);
        --n;
        std::swap(moves[size_t(n)], moves[size_t(k)]);
    }
}

// Pieces and objects are cloned, not shared, so changes made through the copy leave the source as
// it was.
Tiles AI::CopyTiles(const Tiles& tiles) {
    Tiles copy;
    copy.reserve(tiles.size());
    for (const TilePtr& tile : tiles) {
        auto t = std::make_shared<Tile>();
        t->type = tile->type;
        t->x = tile->x;
        t->y = tile->y;
        if (tile->piece)
            t->piece = std::make_shared<Piece>(*tile->piece);
        if (tile->obj)
            t->obj = std::make_shared<Object>(*tile->obj);
        copy.push_back(std::move(t));
    }
    return copy;
}
