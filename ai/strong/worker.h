#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "ai/strong/history_table.h"
#include "ai/strong/ply.h"
#include "ai/strong/position.h"
#include "ai/strong/search.h"
#include "ai/strong/split_point.h"
#include "ai/strong/transposition.h"

namespace Strong {

// One thread's search: its own position, buffers, killers and history over the shared table.
struct alignas(64) Engine::Worker {
    Worker(TranspositionTable& table, int thread)
        : table_(table), thread_(thread), plies_(kMaxPly + 1) {}

    void Prepare(const Tafl::Board& board, int side, const std::vector<Tafl::Move>& history,
                 const Limits& limits, const std::atomic<bool>* stop, const std::atomic<bool>* done,
                 SplitPoints* splits, HistoryTable* quiet_history, uint64_t seed);
    // Iterative deepening; `report` gets each finished depth.
    Result Iterate(const std::function<void(int, int)>& report);
    // A helper's life: joins split points until `done`.
    void Help(const std::atomic<bool>& done);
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
    void UpdateQuiet(PackedMove move, int depth, int ply);
    bool Aborted();
    bool OutOfTime() const;
    bool Stopped() const { return aborted_ || cut_; }
    bool CanSplit(int depth) const;
    void Split(Ply& p, int ply, int depth, int next, int& alpha, int beta, bool pv_node, int& best,
               PackedMove& best_move);
    void Share(SplitPoint& sp);
    int SearchShared(SplitPoint& sp, PackedMove m, int i, bool quiet, int alpha);
    static int SharedAlpha(SplitPoint& sp);
    void AwaitHelpers(SplitPoint& sp);
    void Join(SplitPoint& sp, int from_ply);
    bool OpensLine(PackedMove move) const;
    static bool Quiet(int order_score);
    static int Reduction(int depth, int i, bool quiet);

    TranspositionTable& table_;
    SplitPoints* splits_ = nullptr;       // while other threads search too
    const int thread_;                    // 0 for the thread that iterates
    int split_count_ = 0;                 // of this thread's split points, open or closing
    const SplitPoint* active_ = nullptr;  // the innermost split this thread works under
    bool cut_ = false;                    // that split or one above it was cut off
    std::array<Position::Undo, kMaxPly> path_undo_;  // the moves played to join a split
    Position pos_;
    std::vector<Ply> plies_;
    std::vector<PackedMove> line_;  // every move of the match, then of the searched path
    int root_index_ = 0;
    HistoryTable* history_ = nullptr;  // the engine's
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
};

}  // namespace Strong
