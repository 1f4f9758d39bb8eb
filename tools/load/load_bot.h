#pragma once

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "net/message.h"
#include "net/message_decoder.h"
#include "net/message_encoder.h"
#include "rules/rules_match.h"
#include "tools/load/bot_loop.h"

// Counters of one bot thread; merged at the end.
struct LoadStats {
    long moves_relayed = 0;
    long out_of_order = 0;  // a relayed move that was not the opponent's next unseen move
    long lost = 0;          // moves a bot sent that no opponent received before it played on
    long matches_won_by_board = 0;
    long matches_resigned = 0;
    long match_ends = 0;  // "matchend" heard, by either bot of a match
    long errors = 0;
    std::vector<uint32_t> latency_us;  // send by the mover -> receipt by the opponent
    std::vector<std::chrono::steady_clock::time_point> received;  // of each latency_us
};

class LoadBot;

// What the bots of one thread share: its loop, its counters, and the last map it parsed (every
// match is on the same map, and a bot that plays on would otherwise parse it again each time;
// each match plays on a deep copy).
struct BotThread {
    BotLoop loop;
    LoadStats stats;
    std::atomic<int> in_match{0};  // its bots that have a board; read by the tool's main thread
    std::string map_text;          // as it came, compressed
    std::unique_ptr<BoardRules> map;
};

// One bot: a raw-framing client that queues, accepts, and plays random legal moves on its own
// copy of the board until the match ends (or resigns at the move cap), then, while `play_on`
// says so, queues again. It registers the alias "<pid>-<index>", so a bot finds its opponent
// in the roster by the alias the server tells it; the opponent may be on another thread, so a
// bot's record of the moves it sent is locked.
class LoadBot : public BotLoop::Client {
  public:
    using Clock = std::chrono::steady_clock;
    using Roster = std::vector<std::unique_ptr<LoadBot>>;

    // `think` is the pause before each move: a bot must stay under the server's limit of
    // messages per second, as a person does.
    LoadBot(BotThread& thread, const Roster& roster, size_t index, std::string identity,
            uint32_t seed, int move_cap, std::chrono::milliseconds think);
    ~LoadBot() override;

    // Called once, when the first "matchfound" arrived (the load tool chains the queueing of
    // the first pairs).
    std::function<void()> on_matched;
    // Called once, when the bot stops: after a "matchend" that `play_on` does not follow, on
    // leaving the queue at the end, or when its connection is gone.
    std::function<void()> on_finished;
    // When set, the first move waits until it returns true (all matches running at once).
    std::function<bool()> start_gate;
    // Asked at each "matchend": true queues the bot again.
    std::function<bool()> play_on;

    // These run on the bot's thread.
    void Connect(const sockaddr_in& server);
    void EnterQueue();
    // Out of the queue and finished, for the last bot left waiting there once the others stop.
    void StopWaiting();
    void Close();

    // Any thread.
    bool Finished() const { return finished_; }
    bool Queued() const { return queued_; }
    // Moves sent that no opponent has received (yet).
    size_t Unseen() const;

    void OnEvents(uint32_t epoll_events) override;
    void OnTimer(uint64_t generation) override;

  private:
    enum class Pause { Think, Requeue };

    void Read();
    void Handle(const Message& message);
    void StartMatch(const std::string& board_text);
    static std::string AliasOf(size_t index);
    void MeetOpponent(const std::string& alias);
    void ReceiveMove(const std::string& value);
    std::optional<Clock::time_point> TakeFromUnseen(const Tafl::Move& move);
    void MatchOver();
    void Finish();
    void Requeue();
    void PauseFor(Clock::duration pause, Pause kind);
    void ThinkThenMove();
    void MakeMove();
    void Report();
    void Send(const Message& message);
    void Flush();
    void Fail(const std::string& what);
    void Drop(const std::string& what);

    BotThread& thread_;
    const Roster& roster_;
    std::string identity_;
    std::string alias_;
    std::mt19937 rng_;
    int move_cap_;
    std::chrono::milliseconds think_;

    int fd_ = -1;
    bool connected_ = false;
    bool want_write_ = false;  // EPOLLOUT asked for
    MessageDecoder decoder_{MessageDecoder::MapValues::Keep};
    MessageEncoder encoder_;
    std::array<uint8_t, 4096> buffer_{};
    std::vector<uint8_t> outbox_;  // what the socket did not take yet
    uint64_t pause_generation_ = 0;
    Pause pause_kind_ = Pause::Think;
    Clock::time_point requeue_since_;

    LoadBot* opponent_ = nullptr;
    int matches_begun_ = 0;
    int team_ = -1;
    std::unique_ptr<RulesMatch> board_;
    int moves_made_ = 0;
    std::vector<Tafl::PackedMove> legal_;  // kept: a bot's own costs are the server's cores
    std::vector<std::string> events_;
    bool reported_ = false;
    std::atomic<bool> queued_{false};  // queued and not matched yet
    std::atomic<bool> finished_{false};

    // Moves this bot sent and its opponent has not received yet, oldest first.
    mutable std::mutex unseen_lock_;
    std::deque<std::pair<Tafl::Move, Clock::time_point>> unseen_;
};
