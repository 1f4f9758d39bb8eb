#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/search_random.h"
#include "ai/search_rating.h"
#include "rules/board_rules.h"
#include "rules/position.h"

// The computer opponent: rates every legal root move (shuffled, some skipped at random by
// difficulty) with a depth-limited minimax with alpha-beta pruning on a private copy of the
// tiles, and returns the best. Team 0 maximises, team 1 minimises, whichever side it plays.
//
// A search runs on a worker thread on its own copy (CopyTiles); besides the copy it reads only
// the board's size and rules, the direction table and the side's last move, none of which may
// change until its move has been played. One AI serves one search at a time.
class AI {
  public:
    using LogFn = std::function<void(const std::string&)>;

    // `bm` supplies the rules tests, the current board's size and rules and the move history.
    // It must outlive the AI, or be replaced with UseRules before the next search.
    AI(float _difficulty, int _width, int _height, const BoardRules& bm);
    // The rules source of later searches (a main-thread snapshot, so a worker never reads the
    // live board while the main thread may change it).
    void UseRules(const BoardRules& rules) { bm = &rules; }

    Tafl::Move GetMove(Tafl::Tiles& board_state, int team);
    float MinMax(int depth, Tafl::Tiles& board_state, float alpha, float beta, bool isMax);
    std::vector<Tafl::Move> AllMoves(const Tafl::Tiles& board_state, int team) const;
    std::vector<Tafl::Capture> MakeMove(Tafl::Tiles& board_state, int from, int to);
    void UndoMove(Tafl::Tiles& board_state, const Tafl::PiecePtr& piece, const Tafl::Move& move,
                  const std::vector<Tafl::Capture>& captures) const;
    void Shuffle(std::vector<Tafl::Move>& moves);
    static Tafl::Tiles CopyTiles(const Tafl::Tiles& tiles);
    static float choose(float a, float b, bool is_max) {
        return is_max ? std::max(a, b) : std::min(a, b);
    }
    int Idx(const Tafl::Point& point) const { return point.x + point.y * width; }

    // Position evaluation: positive favours the attackers.
    float EvalBoard(const Tafl::Tiles& board_state) const;
    bool isWin(const Tafl::Move& move, const Tafl::Tiles& board_state) const;
    bool at_edge(int x, int y) const {
        return x == 0 || y == 0 || x == width - 1 || y == height - 1;
    }
    void SetBias(float atk, float def) {
        atk_bias = atk;
        def_bias = def;
    }

    // Ends a search under way, from any thread: its remaining nodes rate 0 as after the time-out
    // and it returns soon. The AI searches no more after it (copies share the flag).
    void Stop() { stopped_->store(true, std::memory_order_relaxed); }

    // Reseeds the generator: tests and benchmarks replay the same games.
    void Seed(uint64_t seed) { rnd.Seed(seed); }
    // Where the search's lines go ("Moves evaluated: ...", "timeout"). Called from the
    // searching thread.
    void SetLog(LogFn log) { log_ = std::move(log); }

    const BoardRules* bm;
    Tafl::BoardPtr board;
    int max_depth = 3;
    int width;
    int height;
    int moves_evaled = 0;
    float difficulty = 1.0f;
    int time_out = 60000;
    float def_bias = 1.0f;
    float atk_bias = 1.0f;
    int ai_team = 1;
    std::array<int, 8> dirs{-1, 0, 0, 1, 1, 0, 0, -1};
    std::map<std::string, int> point_table{{"Swede", 10}, {"King", 150}, {"Win", 500}};

  private:
    using Clock = std::chrono::steady_clock;

    // A stopwatch that starts stopped (reading zero) and keeps its reading once stopped.
    struct Stopwatch {
        Clock::time_point started;
        Clock::duration elapsed{};
        bool running = false;
        void Restart() {
            elapsed = {};
            started = Clock::now();
            running = true;
        }
        void Stop() {
            if (running)
                elapsed += Clock::now() - started;
            running = false;
        }
        int64_t ElapsedMs() const {
            const Clock::duration total = running ? elapsed + (Clock::now() - started) : elapsed;
            return std::chrono::duration_cast<std::chrono::milliseconds>(total).count();
        }
    };

    // Buffers reused per depth of the search, so a warm search allocates nothing.
    struct Ply {
        std::vector<Tafl::PackedMove> moves;
        Tafl::Position::Captures captures;
    };
    // The minimax of MinMax on the position `search_`.
    float Search(int depth, float alpha, float beta, bool isMax);
    // The position of `board_state` with the current board's rules, as the search makes its
    // moves (the shield wall still sees the custodial victims), and the per-depth buffers.
    void PrepareSearch(const Tafl::Tiles& board_state, int depth);
    SearchRating::Values RatingValues() const;
    void MakeMoveInto(Tafl::Tiles& board_state, int from, int to,
                      std::vector<Tafl::Capture>& captures);
    bool TimedOut() const {
        return stopped_->load(std::memory_order_relaxed) || time_out_watch_.ElapsedMs() > time_out;
    }
    // Reads the clock only every so many nodes; once it has run out, every node sees it.
    bool TimeOutPassed() {
        if (timed_out_)
            return true;
        if (--clock_countdown_ > 0)
            return false;
        clock_countdown_ = kClockInterval;
        timed_out_ = TimedOut();
        return timed_out_;
    }
    void Log(const std::string& line) const {
        if (log_)
            log_(line);
    }

    // About 20 microseconds of search between two readings of the clock.
    static constexpr int kClockInterval = 256;
    Stopwatch time_out_watch_;
    int clock_countdown_ = 1;
    bool timed_out_ = false;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    SearchRandom rnd;
    Tafl::Position search_;
    SearchRating rating_;
    std::vector<Ply> plies_;
    std::vector<Tafl::Move> root_moves_;
    LogFn log_;
    // Swede, King and Win copied from point_table once per search: the map is for callers to
    // read. The biases and the side are taken afresh by RatingValues.
    SearchRating::Values point_values_;
};
