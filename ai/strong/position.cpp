/*
 * Lets the search play on the rules' own position. Build loads a board and gives each piece a byte
 * code by its number; as pieces keep their numbers, Make and Unmake need not touch the codes. Make
 * plays a move and tells who won by it, and Unmake takes it back from the Undo that Make filled,
 * so nested moves must be undone last first.
 */
#include "ai/strong/position.h"

#include <stdexcept>
#include <string>

using namespace Tafl;

namespace Strong {

void Position::Build(const Board& board, int side_to_move) {
    // Checked before anything is built: the evaluation's fixed arrays and corner offsets depend on
    // these sizes.
    if (board.width < 3 || board.height < 3 || board.width > kMaxSide || board.height > kMaxSide) {
        throw std::invalid_argument("the engine plays boards from 3x3 to " +
                                    std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide) +
                                    ", not " + std::to_string(board.width) + "x" +
                                    std::to_string(board.height));
    }
    pos_.Build(board.tiles, board.width, board.height, board.rules, ShieldWallOrder::AfterCustodial,
               side_to_move);
    codes_.assign(size_t(pos_.PieceCount()) + 1, kEmpty);
    king_ = 0;
    for (int id = 1; id <= pos_.PieceCount(); ++id) {
        const Tafl::Position::PieceInfo& p = pos_.Info(uint16_t(id));
        const bool king = p.kind == Tafl::Position::kKingPiece;
        // A defending King who can capture becomes 2 | 4 | 8 = 14.
        codes_[size_t(id)] = uint8_t((p.team == kAttackers ? 1 : 2) | (king ? kKing : 0) |
                                     (p.can_capture ? kCaptures : 0));
    }
    // Both loops stop at the first King who is not an attacker, so a King of the attackers has the
    // kKing bit but is not tracked in king_.
    for (int y = 0; y < board.height && king_ == 0; ++y) {
        for (int x = 0; x < board.width && king_ == 0; ++x) {
            const uint16_t id = pos_.At(Cell(x, y));
            if (id != Tafl::Position::kEmpty && (codes_[id] & kKing) != 0 &&
                pos_.Info(id).team != kAttackers)
                king_ = id;
        }
    }
}

void Position::Generate(MoveList& out) const {
    const int team = pos_.SideToMove();
    out.size = int(pos_.GenerateMoves(team, out.moves.data()));
    out.can_step = pos_.CanMove(team);
}

// The first win of a move decides it, in the order the match finds them.
Outcome Position::Make(PackedMove move, Undo& undo) {
    const int to = To(move);
    // Copied before the move, because the From square no longer holds the piece afterwards.
    const Tafl::Position::PieceInfo mover = pos_.PieceAt(From(move));
    undo.move = move;
    pos_.MakeMove(From(move), to, undo.captures);
    if (pos_.IsExit(to))
        return Outcome::MoverWins;
    for (const uint16_t id : undo.captures.pieces) {
        if (pos_.Info(id).kind == Tafl::Position::kKingPiece)
            return Outcome::MoverWins;
    }
    if (Rules().defenders_fort && mover.kind == Tafl::Position::kKingPiece &&
        pos_.CheckDefendersFort(to))
        return Outcome::MoverWins;
    // Reached only when no exit, captured King or fort has decided the move. The winner may be the
    // opponent, so it is compared with the copied mover's team.
    const int winner = pos_.Victory();
    if (winner == kNoTeam)
        return Outcome::None;
    return winner == mover.team ? Outcome::MoverWins : Outcome::OtherWins;
}

void Position::Unmake(const Undo& undo) {
    pos_.UndoMove(From(undo.move), To(undo.move), undo.captures);
}

}  // namespace Strong
