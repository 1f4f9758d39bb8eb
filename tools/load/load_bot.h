#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include "net/message.h"
#include "net/message_decoder.h"
#include "net/message_encoder.h"
#include "rules/rules_match.h"

// Counters of one worker thread; merged at the end.
struct LoadStats {
    long moves_relayed = 0;
    long out_of_order = 0;  // a relayed move that was not the opponent's next unseen move
    long matches_won_by_board = 0;
    long matches_resigned = 0;
    long matches_completed = 0;  // counted once per match, when both bots got "matchend"
    long errors = 0;
    std::vector<uint32_t> latency_us;  // send by the mover -> receipt by the opponent
    std::vector<std::chrono::steady_clock::time_point> received;  // of each latency_us
};

// One bot: a raw-framing client that queues, accepts, and plays random legal moves on its own
// copy of the board until the match ends (or resigns at the move cap). Two bots of a pair live
// on the same io_context, so a bot can read its opponent's record of sent moves without locks.
class LoadBot {
  public:
    using Clock = std::chrono::steady_clock;

    // `think` is the pause before each move: a bot must stay under the server's limit of
    // messages per second, as a person does.
    LoadBot(asio::io_context& io, std::string identity, LoadStats& stats, uint32_t seed,
            int move_cap, std::chrono::milliseconds think);
    void SetOpponent(LoadBot* opponent) { opponent_ = opponent; }
    // Called once, when "matchfound" arrived (the load tool chains the queueing of pairs).
    std::function<void()> on_matched;
    std::function<void()> on_finished;
    // When set, the first move waits until it returns true (all matches running at once).
    std::function<bool()> start_gate;

    void Connect(const asio::ip::tcp::endpoint& server);
    void EnterQueue() { Send({"enterqueue", ""}); }
    void Close();
    bool Finished() const { return finished_; }
    // Moves sent that the opponent has not received (yet).
    size_t Unseen() const { return unseen_.size(); }

  private:
    void Read();
    void Handle(const Message& message);
    void StartMatch(const std::string& board_text);
    void ReceiveMove(const std::string& value);
    void ThinkThenMove();
    void MakeMove();
    void Report();
    void Send(const Message& message);
    void Write();

    asio::ip::tcp::socket socket_;
    std::string identity_;
    LoadStats& stats_;
    std::mt19937 rng_;
    int move_cap_;
    std::chrono::milliseconds think_;
    asio::steady_timer think_timer_;
    LoadBot* opponent_ = nullptr;

    MessageDecoder decoder_;
    MessageEncoder encoder_;
    std::array<uint8_t, 4096> buffer_{};
    std::deque<std::vector<uint8_t>> outbox_;
    bool writing_ = false;
    bool connected_ = false;

    int team_ = -1;
    std::unique_ptr<RulesMatch> board_;
    int moves_made_ = 0;
    std::vector<Tafl::PackedMove> legal_;  // kept: a bot's own costs are the server's cores
    std::vector<std::string> events_;
    bool reported_ = false;
    bool finished_ = false;
    // Moves this bot sent and its opponent has not received yet, oldest first.
    std::deque<std::pair<Tafl::Move, Clock::time_point>> unseen_;
};
