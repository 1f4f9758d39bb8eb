#include "ai/strong/search.h"

#include <algorithm>
#include <thread>

#include "ai/strong/evaluation.h"
#include "ai/strong/helper_depths.h"

namespace Strong {

namespace {

constexpr int kInfinity = kWin + 1;
constexpr int kMaxQuiesce = 8;
constexpr int kTableMove = 1 << 30;
constexpr int kCapture = 1 << 28;
constexpr int kKingLine = 1 << 27;
constexpr int kKiller = 1 << 26;
constexpr int kShuffle = (1 << 20) - 1;  // a helper's root moves after the table move, captures
                                         // and killers come in an order of its own
constexpr int kBusyDepth = 3;  // shallower subtrees are cheaper to search twice than to mark

// A forced result is kept in the table relative to the node, not the root.
int ToTable(int score, int ply) {
    return score > kWin - kMaxPly ? score + ply : score < -kWin + kMaxPly ? score - ply : score;
}
int FromTable(int score, int ply) {
    return score > kWin - kMaxPly ? score - ply : score < -kWin + kMaxPly ? score + ply : score;
}

uint64_t NextRandom(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// True for the one thread that comes first.
bool Claim(std::atomic<int>& first, int thread) {
    int none = -1;
    return first.compare_exchange_strong(none, thread);
}

struct Ply {
    MoveList list;
    std::array<int, kMaxMoves> scores;
    std::array<uint16_t, kMaxMoves> deferred;  // indices into list
    Position::Undo undo;
    KingEscape escape;
};

}  // namespace

// One thread's search: its own position, buffers, killers and history over the shared table.
struct alignas(64) Engine::Worker {
    Worker(TranspositionTable& table, int thread)
        : table_(table), thread_(thread), plies_(kMaxPly + 1) {}

    void Prepare(const Tafl::Board& board, int side, const std::vector<Tafl::Move>& history,
                 const Limits& limits, const std::atomic<bool>* stop, const std::atomic<bool>* done,
                 BusyMoves* busy, uint64_t seed);
    // Iterative deepening from `first_depth`; `report` gets each finished depth.
    Result Iterate(int first_depth, const std::function<void(int, int)>& report);
    std::vector<Tafl::Move> PrincipalVariation() const;
    uint64_t Nodes() const { return published_.load(std::memory_order_relaxed); }

    int Search(int depth, int alpha, int beta, int ply, bool pv_node);
    int Quiesce(int alpha, int beta, int ply, int qdepth);
    int Visit(PackedMove move, int ply, int depth, int alpha, int beta, bool pv_node);
    int SearchMove(PackedMove m, int i, bool quiet, int ply, int depth, int alpha, int beta,
                   bool pv_node);
    void KeepLine(PackedMove m, int ply);
    int ScoreAfterMake(Outcome outcome, PackedMove move, int ply) const;
    void OrderMoves(Ply& p, PackedMove tt_move, int ply, bool root);
    PackedMove PickNext(Ply& p, int i) const;
    void UpdateQuiet(PackedMove move, int depth, int ply);
    bool Aborted();
    bool OpensLine(PackedMove move) const;

    TranspositionTable& table_;
    BusyMoves* busy_ = nullptr;  // while other threads search too
    const int thread_;           // 0 for the thread that answers without a depth limit
    Position pos_;
    std::vector<Ply> plies_;
    std::vector<PackedMove> line_;  // every move of the match, then of the searched path
    int root_index_ = 0;
    std::vector<int32_t> history_;
    std::array<std::array<PackedMove, 2>, kMaxPly> killers_{};
    std::array<std::array<PackedMove, kMaxPly>, kMaxPly> pv_{};
    std::array<int, kMaxPly> pv_length_{};
    uint64_t jitter_state_ = 1;
    Limits limits_;
    const std::atomic<bool>* stop_ = nullptr;
    const std::atomic<bool>* done_ = nullptr;  // another thread has answered
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point deadline_;
    uint64_t nodes_ = 0;
    std::atomic<uint64_t> published_{0};  // nodes_ as other threads may read it
    bool aborted_ = false;
    Result answer_;  // of the last Iterate
};

Engine::Engine(size_t table_megabytes) : table_(table_megabytes) {}

Engine::~Engine() = default;

bool Engine::Worker::Aborted() {
    if (aborted_)
        return true;
    if (limits_.nodes != 0 && nodes_ >= limits_.nodes)
        aborted_ = true;
    else if ((nodes_ & 1023) == 0) {
        published_.store(nodes_, std::memory_order_relaxed);
        aborted_ = (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) ||
                   done_->load(std::memory_order_relaxed) ||
                   (limits_.movetime_ms != 0 && std::chrono::steady_clock::now() >= deadline_);
    }
    return aborted_;
}

// The score of a move whose outcome the board or the repetition rule decided, else 0 with the
// caller to search on. A side that plays the same move a third time, its moves two apart, loses.
int Engine::Worker::ScoreAfterMake(Outcome outcome, PackedMove move, int ply) const {
    if (outcome == Outcome::MoverWins)
        return kWin - (ply + 1);
    if (outcome == Outcome::OtherWins)
        return -(kWin - (ply + 1));
    const int g = root_index_ + ply;
    if (g >= 8 && line_[size_t(g - 4)] == move && line_[size_t(g - 8)] == move)
        return -(kWin - (ply + 1));
    return 0;
}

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
    const int32_t* history = history_.data() + size_t(side) * size_t(cells) * size_t(cells);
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
            s = std::min(history[size_t(From(m)) * size_t(cells) + size_t(To(m))], kKiller - 64);
            if (root)
                s += int(NextRandom(jitter_state_) & (thread_ > 0 ? kShuffle : 31));
        }
        p.scores[size_t(i)] = s;
    }
}

PackedMove Engine::Worker::PickNext(Ply& p, int i) const {
    int best = i;
    for (int j = i + 1; j < p.list.size; ++j) {
        if (p.scores[size_t(j)] > p.scores[size_t(best)])
            best = j;
    }
    std::swap(p.scores[size_t(i)], p.scores[size_t(best)]);
    std::swap(p.list.moves[size_t(i)], p.list.moves[size_t(best)]);
    return p.list.moves[size_t(i)];
}

void Engine::Worker::UpdateQuiet(PackedMove move, int depth, int ply) {
    auto& k = killers_[size_t(ply)];
    if (k[0] != move) {
        k[1] = k[0];
        k[0] = move;
    }
    const int cells = pos_.Cells();
    int32_t& h = history_[size_t(pos_.SideToMove()) * size_t(cells) * size_t(cells) +
                          size_t(From(move)) * size_t(cells) + size_t(To(move))];
    h = std::min(h + depth * depth, kKiller / 2);
}

int Engine::Worker::Visit(PackedMove move, int ply, int depth, int alpha, int beta, bool pv_node) {
    Ply& p = plies_[size_t(ply)];
    const Outcome outcome = pos_.Make(move, p.undo);
    line_[size_t(root_index_ + ply)] = move;
    int score = ScoreAfterMake(outcome, move, ply);
    pv_length_[size_t(ply + 1)] = ply + 1;  // a decided move ends its line
    if (score == 0) {
        score = depth > 0 ? -Search(depth, -beta, -alpha, ply + 1, pv_node)
                          : -Quiesce(-beta, -alpha, ply + 1, 0);
    }
    pos_.Unmake(p.undo);
    return score;
}

// Principal-variation search of one move: the first with the full window, the others with a
// null window (late quiet ones reduced) and again in full when they beat alpha.
int Engine::Worker::SearchMove(PackedMove m, int i, bool quiet, int ply, int depth, int alpha,
                               int beta, bool pv_node) {
    if (i == 0)
        return Visit(m, ply, depth - 1, alpha, beta, pv_node);
    const int reduction = depth >= 3 && i >= 4 && quiet ? 1 + (depth >= 6 && i >= 12) : 0;
    int score = Visit(m, ply, depth - 1 - reduction, alpha, alpha + 1, false);
    if (score > alpha && reduction > 0)
        score = Visit(m, ply, depth - 1, alpha, alpha + 1, false);
    if (score > alpha && score < beta && pv_node)
        score = Visit(m, ply, depth - 1, alpha, beta, true);
    return score;
}

// `m` is the best move at `ply` so far: its line is the child's line behind it.
void Engine::Worker::KeepLine(PackedMove m, int ply) {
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
    if (ply >= kMaxPly - 1)
        return Evaluate(pos_);

    TranspositionTable::Entry e;
    const bool known = table_.Probe(pos_.Hash(), e);
    const PackedMove tt_move = known ? e.move : 0;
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
    if (!p.list.can_step)
        return -(kWin - ply);  // trapped: the side on turn loses
    OrderMoves(p, tt_move, ply, ply == 0);

    const int alpha0 = alpha;
    int best = -kInfinity;
    PackedMove best_move = 0;
    // With other threads on the same tree, a move one of them is searching waits for a second
    // pass; the first move is everyone's and is never put off.
    const bool share = busy_ != nullptr && depth >= kBusyDepth;
    int deferred = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int n = pass == 0 ? p.list.size : deferred;
        for (int k = 0; k < n; ++k) {
            const int i = pass == 0 ? k : p.deferred[size_t(k)];
            const PackedMove m = pass == 0 ? PickNext(p, i) : p.list.moves[size_t(i)];
            const bool quiet = p.scores[size_t(i)] < kKiller;
            uint64_t key = 0;
            if (share && i > 0) {
                key = BusyMoves::Key(pos_.Hash(), m);
                if (pass == 0 && busy_->Busy(key)) {
                    p.deferred[size_t(deferred++)] = uint16_t(i);
                    continue;
                }
                busy_->Enter(key);
            }
            const int score = SearchMove(m, i, quiet, ply, depth, alpha, beta, pv_node);
            if (key != 0)
                busy_->Leave(key);
            if (aborted_)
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
                        pass = 2;
                        break;
                    }
                }
            }
        }
    }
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
        best = -(kWin - (ply + 2));  // unless a move closes his lines
    } else {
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
        if (aborted_)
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

void Engine::Worker::Prepare(const Tafl::Board& board, int side,
                             const std::vector<Tafl::Move>& history, const Limits& limits,
                             const std::atomic<bool>* stop, const std::atomic<bool>* done,
                             BusyMoves* busy, uint64_t seed) {
    pos_.Build(board, side);
    const size_t cells = size_t(pos_.Cells());
    history_.assign(2 * cells * cells, 0);
    killers_ = {};
    line_.assign(history.size() + kMaxPly + 1, 0);
    for (size_t i = 0; i < history.size(); ++i)
        line_[i] = pos_.FromMove(history[i]);
    root_index_ = int(history.size());
    limits_ = limits;
    stop_ = stop;
    done_ = done;
    busy_ = busy;
    nodes_ = 0;
    published_ = 0;
    aborted_ = false;
    jitter_state_ = (seed + uint64_t(thread_)) * 0x9E3779B97F4A7C15ull + 1;
    start_ = std::chrono::steady_clock::now();
    // Some room for answering: the caller counts from before the board was read.
    deadline_ = start_ + std::chrono::milliseconds(limits.movetime_ms -
                                                   std::min(10, limits.movetime_ms / 10));
}

Result Engine::Worker::Iterate(int first_depth, const std::function<void(int, int)>& report) {
    Result result;
    Ply& root = plies_[0];
    pos_.Generate(root.list);
    if (root.list.size == 0)
        return result;
    result.found = true;
    result.best = pos_.ToMove(root.list.moves[0]);
    const int max_depth = limits_.depth > 0 ? std::min(limits_.depth, kMaxPly - 2) : kMaxPly - 2;
    for (int depth = std::min(first_depth, max_depth); depth <= max_depth; ++depth) {
        if (depth < max_depth && HelperSkips(thread_, depth, limits_.depth > 0 ? max_depth : 0))
            continue;
        const int score = Search(depth, -kInfinity, kInfinity, 0, true);
        // A stopped iteration still counts when its first (the previous best) move was done.
        if (pv_length_[0] > 0) {
            result.best = pos_.ToMove(pv_[0][0]);
            result.pv = PrincipalVariation();
        }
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
    info.nps = us > 0 ? uint64_t(double(info.nodes) * 1e6 / double(us)) : 0;
    info.pv = std::move(pv);
    on_info_(info);
}

Result Engine::Think(const Tafl::Board& board, int side, const std::vector<Tafl::Move>& history,
                     const Limits& limits, const std::atomic<bool>* stop) {
    while (int(workers_.size()) < threads_)
        workers_.push_back(std::make_unique<Worker>(table_, int(workers_.size())));
    if (threads_ > 1 && !busy_)
        busy_ = std::make_unique<BusyMoves>();
    const auto start = std::chrono::steady_clock::now();
    BusyMoves* busy = threads_ > 1 ? busy_.get() : nullptr;
    std::atomic<bool> done{false};
    Limits open;
    open.depth = limits.depth;
    for (int i = 0; i < threads_; ++i)
        workers_[size_t(i)]->Prepare(board, side, history, i == 0 ? limits : open, stop, &done,
                                     busy, seed_);

    // The other threads search the same tree on the same table until one thread has answered;
    // what they store steers the others. With a depth limit the first thread to complete it
    // answers for all (only the helpers' depth is limited); without one the first thread
    // answers on its own limits.
    std::atomic<int> first{-1};
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads_; ++i) {
        helpers.emplace_back([&, i] {
            Worker& w = *workers_[size_t(i)];
            w.answer_ = w.Iterate(1 + i % 2, nullptr);
            if (limits.depth > 0 && w.answer_.depth >= limits.depth && Claim(first, i))
                done = true;
        });
    }
    Worker& main = *workers_[0];
    main.answer_ = main.Iterate(1, [&](int depth, int score) {
        if (on_info_)
            Report(depth, score, main.PrincipalVariation(), start);
    });
    Claim(first, 0);
    done = true;
    for (std::thread& t : helpers)
        t.join();
    Result result = std::move(workers_[size_t(first.load())]->answer_);
    if (first.load() != 0 && on_info_)
        Report(result.depth, result.score, result.pv, start);
    result.nodes = NodesSearched();
    return result;
}

}  // namespace Strong
