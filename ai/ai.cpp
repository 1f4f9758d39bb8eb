#include "ai/ai.h"

#include "rules/move_generation.h"

#include <random>
#include <sstream>

using namespace Tafl;

namespace {

uint64_t UnpredictableSeed() {
    std::random_device device;
    return (uint64_t{device()} << 32) ^ device();
}

std::string FormatFloat(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

AI::AI(float _difficulty, int _width, int _height, const BoardRules& board_rules)
    : bm(&board_rules),
      board(board_rules.board),
      width(_width),
      height(_height),
      difficulty(_difficulty),
      rnd(UnpredictableSeed()) {}

// The outermost MinMax call has the greatest depth, so the buffers only grow there, never
// while a deeper call holds a reference into them.
AI::Ply& AI::PlyAt(int depth) {
    if (static_cast<int>(plies_.size()) <= depth)
        plies_.resize(size_t(depth) + 1);
    return plies_[size_t(depth)];
}

bool AI::TimedOut() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - time_out_start_)
               .count() > time_out;
}

Move AI::GetMove(Tiles& board_state, int team) {
    // Step 1: the board, both stopwatches.
    board = bm->board;
    const Clock::time_point started = Clock::now();
    time_out_start_ = started;
    swede_value_ = point_table["Swede"];
    king_value_ = point_table["King"];
    win_value_ = point_table["Win"];

    // Step 2: three plies on narrow boards, two otherwise.
    moves_evaled = 0;
    max_depth = width < 8 ? 3 : 2;

    // Steps 3-4: shuffled root moves; the first one stands until a rated move beats it.
    std::vector<Move> moves = AllMoves(board_state, team);
    Shuffle(moves);
    Move best = moves.empty() ? Move() : moves[0];
    float best_rating = team == 0 ? -9999.0f : 9999.0f;

    // Steps 5-6: never undo the side's own last move; skip moves at random by difficulty.
    const Move last = bm->GetLastMove(team);
    for (const Move& m : moves) {
        if (m.from == last.to && m.to == last.from)
            continue;
        if (rnd.NextDouble() > difficulty)
            continue;
        const PiecePtr piece = board_state[size_t(Idx(m.from))]->piece;
        std::vector<Capture> captures = MakeMove(board_state, Idx(m.from), Idx(m.to));
        // After the computer's move the other side moves; team 1's opponent maximises.
        const float v = MinMax(max_depth - 1, board_state, -10000.0f, 10000.0f, team != 0);
        UndoMove(board_state, piece, m, captures);
        if (team == 0 ? v > best_rating : v < best_rating) {
            best = m;
            best_rating = v;
        }
    }

    // Steps 7-8: the report.
    const auto elapsed_ms =
        std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    Log("Moves evaluated: " + std::to_string(moves_evaled));
    Log("time: " + FormatFloat(static_cast<float>(elapsed_ms / 1000.0)) + "s");
    return best;
}

float AI::MinMax(int depth, Tiles& board_state, float alpha, float beta, bool isMax) {
    if (TimedOut()) {
        Log("timeout");
        return 0;
    }
    if (depth == 0)
        return EvalBoard(board_state);

    Ply& ply = PlyAt(depth);
    ply.moves.clear();
    GenerateMoves(board_state, width, height, dirs, isMax ? 0 : 1, ply.moves);
    if (ply.moves.empty())
        return EvalBoard(board_state);

    float value = isMax ? -9999.0f : 9999.0f;
    // Index loop: deeper plies never touch this ply's buffers, but keep no iterators anyway.
    for (size_t i = 0; i < ply.moves.size(); ++i) {
        const Move m = ply.moves[i];
        const PiecePtr piece = board_state[size_t(Idx(m.from))]->piece;
        MakeMoveInto(board_state, Idx(m.from), Idx(m.to), ply.captures);
        if (piece->IsKing() && isWin(m, board_state)) {
            // A win replaces the running value: an earlier escape rates more extreme.
            value = EvalBoard(board_state) * static_cast<float>(depth);
            if (value < -500) {
                Log("Is Win: " + FormatFloat(value) + " " + std::to_string(m.to.x) + " " +
                    std::to_string(m.to.y));
            }
        } else {
            value = choose(value, MinMax(depth - 1, board_state, alpha, beta, !isMax), isMax);
        }
        UndoMove(board_state, piece, m, ply.captures);
        if (isMax) {
            alpha = std::max(value, alpha);
        } else {
            beta = std::min(value, beta);
        }
        if (beta <= alpha)
            return value;
    }
    return value;
}
