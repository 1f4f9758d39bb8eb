/*
 * Picks a move by iterative deepening: Engine::Think prepares the workers, runs the helpers in
 * threads and lets worker 0 deepen one ply at a time in Iterate. Search walks the tree through
 * SearchMove and Visit, which make a move, recurse with the score negated and take the move back;
 * at depth 0 Quiesce goes on with forcing moves alone. Scores are from the view of the side to
 * move, and a win is worth less the further from the root it lies. The workers share the
 * transposition table, the history table and the split points, while buffers indexed by ply hold
 * the rest. Prepare must have run on every worker before a thread starts, and a score returned
 * after a stop is a placeholder to be dropped.
 */
#include "ai/strong/search.h"

#include <algorithm>
#include <thread>

#include "ai/strong/evaluation.h"
#include "ai/strong/ply.h"
#include "ai/strong/split_point.h"
#include "ai/strong/worker.h"

namespace Strong {

namespace {

// One beyond the best possible score, so a first result replaces it even when it is a loss.
constexpr int kInfinity = kWin + 1;
constexpr int kMaxQuiesce = 8;
// The ordering bands lie far enough apart that a lower one cannot reach a higher one. Whatever
// scores below kKiller counts as quiet.
constexpr int kTableMove = 1 << 30;
constexpr int kCapture = 1 << 28;
constexpr int kKingLine = 1 << 27;
constexpr int kKiller = 1 << 26;
constexpr int kSplitDepth = 4;  // shallower nodes are cheaper to search alone than to share

// A forced result is kept in the table relative to the node, not the root.
int ToTable(int score, int ply) {
    // A win three plies below a node at ply 5 scores kWin - 8 there and is stored as kWin - 3.
    // FromTable at ply 9 turns it into kWin - 12, the right distance for the new place. Ordinary
    // scores pass unchanged.
    return score > kWin - kMaxPly ? score + ply : score < -kWin + kMaxPly ? score - ply : score;
}
int FromTable(int score, int ply) {
    return score > kWin - kMaxPly ? score - ply : score < -kWin + kMaxPly ? score + ply : score;
}

// Xorshift: a state of zero would stay zero, so the state must be seeded with something else.
uint64_t NextRandom(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

}  // namespace

Engine::Engine(size_t table_megabytes) : table_(table_megabytes) {}

// Defined here, where the includes make Worker and SplitPoints complete types for the owning
// pointers to delete.
Engine::~Engine() = default;

// Asked once per node before it is counted. aborted_ ends this worker's whole search, while cut_
// only says that a split above the current work no longer needs it. The node limit is compared at
// every node, but the clock and the stop flags are read at multiples of 1024 nodes, when the count
// is also published for other threads.
bool Engine::Worker::Aborted() {
    if (aborted_ || cut_)
        return true;
    if (active_ != nullptr && CutAbove(active_)) {
        cut_ = true;
        return true;
    }
    if (limits_.nodes != 0 && nodes_ >= limits_.nodes)
        aborted_ = true;
    else if ((nodes_ & 1023) == 0) {
        published_.store(nodes_, std::memory_order_relaxed);
        aborted_ = OutOfTime();
    }
    return aborted_;
}

bool Engine::Worker::OutOfTime() const {
    return (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) ||
           done_->load(std::memory_order_relaxed) ||
           (limits_.movetime_ms != 0 && std::chrono::steady_clock::now() >= deadline_);
}

// The score of a move whose outcome the board or the repetition rule decided, else 0 with the
// caller to search on. A side that plays the same move a third time, its moves two apart, loses.
int Engine::Worker::ScoreAfterMake(Outcome outcome, PackedMove move, int ply) const {
    if (outcome == Outcome::MoverWins)
        return kWin - (ply + 1);
    if (outcome == Outcome::OtherWins)
        return -(kWin - (ply + 1));
    // Index of this move in line_, which holds the match's moves followed by those of the search.
    // With 10 moves played and ply 0, g is 10 and the same side's moves 6 and 2 are compared;
    // below 8 there is no such pair.
    const int g = root_index_ + ply;
    if (g >= 8 && line_[size_t(g - 4)] == move && line_[size_t(g - 8)] == move)
        return -(kWin - (ply + 1));
    return 0;
}

// Plies taken off a late quiet move's first look. At depth 6 the thirteenth move (i = 12) loses
// two and is tried at depth 3 instead of 5; the fifth loses one.
int Engine::Worker::Reduction(int depth, int i, bool quiet) {
    return depth >= 3 && i >= 4 && quiet ? 1 + (depth >= 6 && i >= 12) : 0;
}

// Table moves, captures, King's lines and killers all score at least kKiller, so they are not
// reduced and a cutoff by one of them leaves killers and history as they were.
bool Engine::Worker::Quiet(int order_score) {
    return order_score < kKiller;
}

// Asked before the move is made, with the King still on his old square. The direction whose first
// cell is that square is therefore left out.
bool Engine::Worker::OpensLine(PackedMove move) const {
    const int to = To(move);
    const auto& dir = pos_.Directions();
    for (const int d : dir) {
        if (to + d != From(move) && EscapeAlong(pos_, to, d))
            return true;
    }
    return false;
}

void Engine::Worker::OrderMoves(Ply& p, PackedMove tt_move, int ply, bool root) {
    const int side = pos_.SideToMove();
    const int cells = pos_.Cells();
    // Start of this side's block in the history table, which is indexed by side, then from cell,
    // then to cell.
    const size_t history = size_t(side) * size_t(cells) * size_t(cells);
    const int king = pos_.KingCell();
    const bool king_side = side == 1;
    for (int i = 0; i < p.list.size; ++i) {
        const PackedMove m = p.list.moves[size_t(i)];
        int s;
        if (m == tt_move) {
            s = kTableMove;
        } else if (pos_.Captures(m)) {
            s = kCapture;
        } else if (king_side && From(m) == king && OpensLine(m)) {
            s = kKingLine;
        } else if (m == killers_[size_t(ply)][0]) {
            s = kKiller + 1;
        } else if (m == killers_[size_t(ply)][1]) {
            s = kKiller;
        } else {
            // The cap leaves room for the root's jitter: kKiller - 64 + 31 is still below kKiller,
            // so the move stays quiet. The jitter varies the order of root moves whose history is
            // nearly equal.
            s = std::min(history_->Get(history + size_t(From(m)) * size_t(cells) + size_t(To(m))),
                         kKiller - 64);
            if (root)
                s += int(NextRandom(jitter_state_) & 31);
        }
        p.scores[size_t(i)] = s;
    }
}

// Must run with the move already taken back, since the side to move picks the history block. A
// cutoff at depth 5 adds 25, so deep refutations outweigh shallow ones.
void Engine::Worker::UpdateQuiet(PackedMove move, int depth, int ply) {
    auto& k = killers_[size_t(ply)];
    // Without this test a repeated killer would fill both slots and push out the second one.
    if (k[0] != move) {
        k[1] = k[0];
        k[0] = move;
    }
    const int cells = pos_.Cells();
    history_->Add(size_t(pos_.SideToMove()) * size_t(cells) * size_t(cells) +
                      size_t(From(move)) * size_t(cells) + size_t(To(move)),
                  depth * depth, kKiller / 2);
}

int Engine::Worker::Visit(PackedMove move, int ply, int depth, int alpha, int beta, bool pv_node) {
    Ply& p = plies_[size_t(ply)];
    const Outcome outcome = pos_.Make(move, p.undo);
    // Written before the recursion, because the repetition test four and eight plies further down
    // reads it.
    line_[size_t(root_index_ + ply)] = move;
    int score = ScoreAfterMake(outcome, move, ply);
    pv_length_[size_t(ply + 1)] = ply + 1;  // a decided move ends its line
    // Zero means undecided here. The child's window is the negated, swapped one, and its score is
    // negated back to this side's view.
    if (score == 0) {
        score = depth > 0 ? -Search(depth, -beta, -alpha, ply + 1, pv_node)
                          : -Quiesce(-beta, -alpha, ply + 1, 0);
    }
    // Reached after a stop as well, so the position is whole again when the recursion unwinds.
    pos_.Unmake(p.undo);
    return score;
}

// Principal-variation search of one move: the first with the full window, the others with a
// null window (late quiet ones reduced) and again in full when they beat alpha.
int Engine::Worker::SearchMove(PackedMove m, int i, bool quiet, int ply, int depth, int alpha,
                               int beta, bool pv_node) {
    if (i == 0)
        return Visit(m, ply, depth - 1, alpha, beta, pv_node);
    const int reduction = Reduction(depth, i, quiet);
    // With alpha 20 the window is 20 to 21, which only asks whether the move beats 20. A reduced
    // move that does is asked again at full depth before a full window is spent on it.
    int score = Visit(m, ply, depth - 1 - reduction, alpha, alpha + 1, false);
    if (score > alpha && reduction > 0)
        score = Visit(m, ply, depth - 1, alpha, alpha + 1, false);
    if (score > alpha && score < beta && pv_node)
        score = Visit(m, ply, depth - 1, alpha, beta, true);
    return score;
}

// `m` is the best move at `ply` so far: its line is the child's line behind it.
void Engine::Worker::KeepLine(PackedMove m, int ply) {
    // Lengths are absolute plies, not counts. At ply 2 with a child length of 5, entries 3 and 4
    // are copied and the length becomes 5; a child length of 3 leaves the line at this move alone.
    pv_[size_t(ply)][size_t(ply)] = m;
    for (int j = ply + 1; j < pv_length_[size_t(ply + 1)]; ++j)
        pv_[size_t(ply)][size_t(j)] = pv_[size_t(ply + 1)][size_t(j)];
    pv_length_[size_t(ply)] = std::max(pv_length_[size_t(ply + 1)], ply + 1);
}

int Engine::Worker::Search(int depth, int alpha, int beta, int ply, bool pv_node) {
    pv_length_[size_t(ply)] = ply;
    if (depth <= 0)
        return Quiesce(alpha, beta, ply, 0);
    if (Aborted())
        return 0;
    ++nodes_;
    // Keeps ply + 1 inside the buffers indexed by ply.
    if (ply >= kMaxPly - 1)
        return Evaluate(pos_);

    TranspositionTable::Entry e;
    const bool known = table_.Probe(pos_.Hash(), e);
    const PackedMove tt_move = known ? e.move : 0;
    // A stored result must be at least as deep and its bound must settle the window: a lower bound
    // of 50 answers a beta of 40, but not one of 60. Principal nodes are searched anyway, which
    // keeps their line; the stored move still helps the ordering.
    if (known && !pv_node && e.depth >= depth) {
        const int s = FromTable(e.score, ply);
        if (e.bound == TranspositionTable::kExact ||
            (e.bound == TranspositionTable::kLower && s >= beta) ||
            (e.bound == TranspositionTable::kUpper && s <= alpha))
            return s;
    }

    Ply& p = plies_[size_t(ply)];
    FindEscapes(pos_, p.escape);
    // The attackers must answer an open line: look one move further.
    if (p.escape.lines > 0 && pos_.SideToMove() == 0 && ply < kMaxPly / 2)
        ++depth;
    pos_.Generate(p.list);
    // Equals what a winning move by the other side one ply earlier would have given. Past this
    // point the list holds at least one move, so best gets a real value.
    if (!p.list.can_step)
        return -(kWin - ply);  // trapped: the side on turn loses
    OrderMoves(p, tt_move, ply, ply == 0);

    const int alpha0 = alpha;
    int best = -kInfinity;
    PackedMove best_move = 0;
    for (int i = 0; i < p.list.size; ++i) {
        const PackedMove m = PickNext(p, i);
        // PickNext has swapped the scores along with the moves, so entry i belongs to m.
        const bool quiet = Quiet(p.scores[size_t(i)]);
        const int score = SearchMove(m, i, quiet, ply, depth, alpha, beta, pv_node);
        // The score of an interrupted move means nothing; leaving here keeps it out of best, the
        // line and the table.
        if (Stopped())
            return 0;
        if (score > best) {
            best = score;
            best_move = m;
            if (score > alpha) {
                alpha = score;
                KeepLine(m, ply);
                if (alpha >= beta) {
                    if (quiet)
                        UpdateQuiet(m, depth, ply);
                    break;
                }
            }
        }
        // The first move alone decides whether the rest are worth sharing out; a thread that
        // falls idle later may still take the ones left.
        if (i + 1 < p.list.size && CanSplit(depth)) {
            // Split takes over the moves from i + 1 on, so the loop ends after it and best and
            // best_move go on to the table.
            Split(p, ply, depth, i + 1, alpha, beta, pv_node, best, best_move);
            if (Stopped())
                return 0;
            break;
        }
    }
    // Judged against alpha as it was on entry, since alpha has risen meanwhile. With a null window
    // of 10 to 11 the result is either a lower bound (11 or more) or an upper one (10 or less).
    const auto bound = best >= beta    ? TranspositionTable::kLower
                       : best > alpha0 ? TranspositionTable::kExact
                                       : TranspositionTable::kUpper;
    table_.Store(pos_.Hash(), depth, ToTable(best, ply), bound, best_move);
    return best;
}

// Only what changes the material or the King's way out at once: captures, the King's escape
// and the moves that close his open lines, and the King's moves that open new ones.
int Engine::Worker::Quiesce(int alpha, int beta, int ply, int qdepth) {
    pv_length_[size_t(ply)] = ply;
    if (Aborted())
        return 0;
    ++nodes_;
    if (ply >= kMaxPly - 1)
        return Evaluate(pos_);
    Ply& p = plies_[size_t(ply)];
    const int side = pos_.SideToMove();
    FindEscapes(pos_, p.escape);
    if (side == 1 && p.escape.lines > 0)
        return kWin - (ply + 1);  // the King walks out

    pos_.Generate(p.list);
    if (!p.list.can_step)
        return -(kWin - ply);
    const bool threatened = side == 0 && p.escape.lines > 0;
    int best = -kInfinity;
    if (threatened) {
        // The score if the King escapes on the next ply: at ply 4 he would get kWin - 6 at ply 5.
        // Standing pat is no choice here, and the depth limit below is not applied, so an answer
        // to the threat is still looked for.
        best = -(kWin - (ply + 2));  // unless a move closes his lines
    } else {
        // The side may decline the forcing moves, so the plain evaluation is a floor for the
        // result.
        best = Evaluate(pos_);
        if (best >= beta || qdepth >= kMaxQuiesce)
            return best;
        alpha = std::max(alpha, best);
    }
    const int king = pos_.KingCell();
    int kept = 0;
    for (int i = 0; i < p.list.size; ++i) {
        const PackedMove m = p.list.moves[size_t(i)];
        int s = -1;
        // Captures come first and are kept under a threat even when they leave the line open; the
        // reply in the child then shows whether the King still gets out.
        if (pos_.Captures(m)) {
            s = 2;
        } else if (threatened) {
            const auto begin = p.escape.path.begin();
            const auto end = begin + p.escape.path_size;
            if (std::find(begin, end, uint16_t(To(m))) != end)
                s = 1;
        } else if (side == 1 && From(m) == king && OpensLine(m)) {
            s = 1;
        }
        if (s >= 0) {
            // Compacts the list in place: kept is at most i, so no unread move is overwritten.
            p.list.moves[size_t(kept)] = m;
            p.scores[size_t(kept++)] = s;
        }
    }
    p.list.size = kept;
    for (int i = 0; i < kept; ++i) {
        const PackedMove m = PickNext(p, i);
        const Outcome outcome = pos_.Make(m, p.undo);
        line_[size_t(root_index_ + ply)] = m;
        int score = ScoreAfterMake(outcome, m, ply);
        pv_length_[size_t(ply + 1)] = ply + 1;
        if (score == 0)
            score = -Quiesce(-beta, -alpha, ply + 1, qdepth + 1);
        pos_.Unmake(p.undo);
        // As in Search, the move is already taken back and its placeholder score must not be used.
        if (Stopped())
            return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                alpha = score;
                if (alpha >= beta)
                    break;
            }
        }
    }
    return best;
}

std::vector<Tafl::Move> Engine::Worker::PrincipalVariation() const {
    std::vector<Tafl::Move> pv;
    for (int i = 0; i < pv_length_[0]; ++i)
        pv.push_back(pos_.ToMove(pv_[0][size_t(i)]));
    return pv;
}

// Build comes first, because the cell count and the packing of the history depend on the board's
// size.
void Engine::Worker::Prepare(const Tafl::Board& board, int side,
                             const std::vector<Tafl::Move>& history, const Limits& limits,
                             const std::atomic<bool>* stop, const std::atomic<bool>* done,
                             SplitPoints* splits, HistoryTable* quiet_history, uint64_t seed) {
    pos_.Build(board, side);
    const size_t cells = size_t(pos_.Cells());
    history_ = quiet_history;
    if (thread_ == 0)
        history_->Reset(2 * cells * cells);  // before the other threads start
    killers_ = {};
    // Room for the match and the deepest line of the search behind it.
    line_.assign(history.size() + kMaxPly + 1, 0);
    for (size_t i = 0; i < history.size(); ++i)
        line_[i] = pos_.FromMove(history[i]);
    root_index_ = int(history.size());
    limits_ = limits;
    stop_ = stop;
    done_ = done;
    splits_ = splits;
    split_count_ = 0;
    active_ = nullptr;
    cut_ = false;
    nodes_ = 0;
    published_ = 0;
    aborted_ = false;
    // The worker's number gives each thread its own sequence, and the added 1 keeps a zero seed
    // from giving a zero state.
    jitter_state_ = (seed + uint64_t(thread_)) * 0x9E3779B97F4A7C15ull + 1;
    start_ = std::chrono::steady_clock::now();
    // Some room for answering: the caller counts from before the board was read.
    deadline_ = start_ + std::chrono::milliseconds(limits.movetime_ms -
                                                   std::min(10, limits.movetime_ms / 10));
}

Result Engine::Worker::Iterate(const std::function<void(int, int)>& report) {
    Result result;
    Ply& root = plies_[0];
    pos_.Generate(root.list);
    if (root.list.size == 0)
        return result;
    result.found = true;
    // A fallback in case the search stops before its first root move is finished.
    result.best = pos_.ToMove(root.list.moves[0]);
    const int max_depth = limits_.depth > 0 ? std::min(limits_.depth, kMaxPly - 2) : kMaxPly - 2;
    for (int depth = 1; depth <= max_depth; ++depth) {
        const int score = Search(depth, -kInfinity, kInfinity, 0, true);
        // A stopped iteration still counts when its first (the previous best) move was done.
        if (pv_length_[0] > 0) {
            result.best = pos_.ToMove(pv_[0][0]);
            result.pv = PrincipalVariation();
        }
        // Score and depth stay those of the last finished iteration, although the best move may
        // already come from this one.
        if (aborted_)
            break;
        result.score = score;
        result.depth = depth;
        published_.store(nodes_, std::memory_order_relaxed);
        if (report)
            report(depth, score);
        if (score > kWin - kMaxPly || score < -kWin + kMaxPly)
            break;  // a forced result: deeper looks change nothing
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        // No new iteration begins once half the time is gone; with 300 ms that is after 150 ms.
        if (limits_.movetime_ms != 0 &&
            elapsed * 2 > std::chrono::milliseconds(limits_.movetime_ms))
            break;
    }
    published_.store(nodes_, std::memory_order_relaxed);
    result.nodes = nodes_;
    return result;
}

uint64_t Engine::NodesSearched() const {
    uint64_t n = 0;
    // Counts the first threads_ workers, since Think adds workers but does not remove them when
    // fewer threads are wanted.
    for (int i = 0; i < threads_; ++i)
        n += workers_[size_t(i)]->Nodes();
    return n;
}

void Engine::Report(int depth, int score, std::vector<Tafl::Move> pv,
                    std::chrono::steady_clock::time_point start) const {
    Info info;
    info.depth = depth;
    info.score = score;
    info.nodes = NodesSearched();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    info.elapsed_ms = int(us / 1000);
    // 50000 nodes in 200000 microseconds give 250000 a second. A reading of zero would divide by
    // zero.
    info.nps = us > 0 ? uint64_t(double(info.nodes) * 1e6 / double(us)) : 0;
    info.pv = std::move(pv);
    on_info_(info);
}

Result Engine::Think(const Tafl::Board& board, int side, const std::vector<Tafl::Move>& history,
                     const Limits& limits, const std::atomic<bool>* stop) {
    while (int(workers_.size()) < threads_)
        workers_.push_back(std::make_unique<Worker>(table_, int(workers_.size())));
    if (threads_ > 1 && (!splits_ || splits_->Threads() != threads_))
        splits_ = std::make_unique<SplitPoints>(threads_);
    const auto start = std::chrono::steady_clock::now();
    SplitPoints* splits = threads_ > 1 ? splits_.get() : nullptr;
    std::atomic<bool> done{false};
    Limits open;
    // Worker 0 comes first because it clears the history table the others share. No thread runs
    // yet, so an exception for a board that is too wide leaves none behind. Helpers get default
    // limits in place of the caller's and are ended by done or stop.
    for (int i = 0; i < threads_; ++i)
        workers_[size_t(i)]->Prepare(board, side, history, i == 0 ? limits : open, stop, &done,
                                     splits, &history_, seed_);

    // The first thread iterates on its own limits and shares out the nodes deep enough to be
    // worth it; it waits for the threads on a split before it leaves it, so once it answers
    // every other thread is idle.
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads_; ++i)
        helpers.emplace_back([&, i] { workers_[size_t(i)]->Help(done); });
    Worker& main = *workers_[0];
    Result result = main.Iterate([&](int depth, int score) {
        if (on_info_)
            Report(depth, score, main.PrincipalVariation(), start);
    });
    done.store(true, std::memory_order_release);
    // The helpers refer to done and the workers, so they must have ended before this function
    // returns. Joining first also makes the node total below final.
    for (std::thread& t : helpers)
        t.join();
    result.nodes = NodesSearched();
    return result;
}

}  // namespace Strong
