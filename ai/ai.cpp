#include "ai/ai.h"

#include <cassert>
#include <random>
#include <sstream>

using namespace Tafl;

namespace {

// Boards narrower than this are searched a ply deeper.
constexpr int kNarrowBoard = 8;
constexpr int kNarrowDepth = 3;
constexpr int kWideDepth = 2;
// Worse than any rating: the start of a side's best so far.
constexpr float kNoRating = 9999.0f;
// The window of the root's searches, wider than any rating.
constexpr float kWindow = 10000.0f;
// Below this an escape is worth a line in the log (it is the attackers' loss).
constexpr float kLoggedWin = -500.0f;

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

SearchRating::Values AI::RatingValues() const {
    SearchRating::Values values = point_values_;
    values.def_bias = def_bias;
    values.atk_bias = atk_bias;
    values.ai_team = ai_team;
    return values;
}

void AI::PrepareSearch(const Tiles& board_state, int depth) {
    const BoardPtr& current = board != nullptr ? board : bm->board;
    search_.Build(board_state, width, height, current->rules, ShieldWallOrder::BeforeRemoval);
    rating_.Prepare(search_, RatingValues());
    if (static_cast<int>(plies_.size()) <= depth)
        plies_.resize(size_t(depth) + 1);
    // Room for every move of a side, so nothing grows mid-search.
    for (Ply& ply : plies_)
        ply.moves.reserve(search_.MoveCapacity());
    timed_out_ = false;
    clock_countdown_ = 1;
}

Move AI::GetMove(Tiles& board_state, int team) {
    // Step 1: the board, both stopwatches.
    board = bm->board;
    const Clock::time_point started = Clock::now();
    time_out_watch_.Restart();
    point_values_.swede = point_table["Swede"];
    point_values_.king = point_table["King"];
    point_values_.win = point_table["Win"];

    // Step 2: three plies on narrow boards, two otherwise.
    moves_evaled = 0;
    max_depth = width < kNarrowBoard ? kNarrowDepth : kWideDepth;

    // Steps 3-4: shuffled root moves; the first one stands until a rated move beats it.
    PrepareSearch(board_state, max_depth);
    Ply& root = plies_[size_t(max_depth)];
    root.moves.clear();
    search_.GenerateMoves(team, root.moves);
    root_moves_.clear();
    for (const PackedMove m : root.moves)
        root_moves_.push_back(search_.ToMove(m));
    Shuffle(root_moves_);
    Move best = root_moves_.empty() ? Move() : root_moves_[0];
    float best_rating = team == 0 ? -kNoRating : kNoRating;

    // Steps 5-6: never undo the side's own last move; skip moves at random by difficulty.
    // The moves are made on the position only; every one is undone, so the copy is never
    // touched.
    Position::Captures& captures = root.captures;
    const Move last = bm->GetLastMove(team);
    for (const Move& m : root_moves_) {
        if (m.from == last.to && m.to == last.from)
            continue;
        if (rnd.NextDouble() > difficulty)
            continue;
        const int from = search_.Cell(m.from.x, m.from.y);
        const int to = search_.Cell(m.to.x, m.to.y);
        ++moves_evaled;
        search_.MakeMove(from, to, captures);
        // After the computer's move the other side moves; team 1's opponent maximises.
        const float v = Search(max_depth - 1, -kWindow, kWindow, team != 0);
        search_.UndoMove(from, to, captures);
        if (team == 0 ? v > best_rating : v < best_rating) {
            best = m;
            best_rating = v;
        }
    }
    assert(search_.Mirrors(board_state));

    // Steps 7-8: the report.
    time_out_watch_.Stop();
    if (log_) {
        const auto elapsed_ms =
            std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        Log("Moves evaluated: " + std::to_string(moves_evaled));
        Log("time: " + FormatFloat(static_cast<float>(elapsed_ms / 1000.0)) + "s");
    }
    return best;
}

float AI::MinMax(int depth, Tiles& board_state, float alpha, float beta, bool isMax) {
    PrepareSearch(board_state, depth);
    return Search(depth, alpha, beta, isMax);
}

float AI::Search(int depth, float alpha, float beta, bool isMax) {
    // Step 1: past the time-out every node rates 0.
    if (TimeOutPassed()) {
        Log("timeout");
        return 0;
    }
    // Steps 2-3: a leaf, or a side with no move, is rated as it stands.
    if (depth == 0)
        return rating_.Eval(search_);
    Ply& ply = plies_[size_t(depth)];
    ply.moves.clear();
    search_.GenerateMoves(isMax ? 0 : 1, ply.moves);
    if (ply.moves.empty())
        return rating_.Eval(search_);

    // Steps 4-5: alpha-beta over the moves in generation order.
    float value = isMax ? -kNoRating : kNoRating;
    for (const uint32_t packed : ply.moves) {
        const int from = MoveFrom(packed);
        const int to = MoveTo(packed);
        ++moves_evaled;
        search_.MakeMove(from, to, ply.captures);
        if (search_.IsKingAt(to) && search_.KingEscaped(to)) {
            // A win replaces the running value: an earlier escape rates more extreme.
            value = rating_.Eval(search_) * static_cast<float>(depth);
            if (value < kLoggedWin && log_) {
                Log("Is Win: " + FormatFloat(value) + " " + std::to_string(search_.X(to)) + " " +
                    std::to_string(search_.Y(to)));
            }
        } else {
            value = choose(value, Search(depth - 1, alpha, beta, !isMax), isMax);
        }
        search_.UndoMove(from, to, ply.captures);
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
