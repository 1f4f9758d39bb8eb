#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>

#include "rules/rules_match.h"
#include "server/link.h"
#include "server/server_config.h"
#include "server/server_metrics.h"

// How a match ended, as the lobby announces it.
struct MatchResult {
    int winner = -1;
    std::string reason;
    long moves = 0;
};

// The log line for a matchend that counts for nothing, in a match or out of one.
std::string IgnoredReport(const std::string& who, const std::string& value);

// What a match tells its lobby; each call is posted to the lobby's executor.
class MatchOwner {
  public:
    virtual ~MatchOwner() = default;
    virtual void MatchEnded(uint64_t id, const MatchResult& result) = 0;
    // Only for a match set up with `keep_moves`.
    virtual void MatchMoved(uint64_t id, size_t before, const std::string& move) = 0;
    virtual void MoveRefused(const std::string& who, Refusal cause, const std::string& why) = 0;
};

struct MatchSetup {
    uint64_t id = 0;
    asio::any_io_executor home;       // where the match runs
    asio::any_io_executor lobby;      // where the owner's calls run
    std::weak_ptr<MatchOwner> owner;  // expired once the lobby is gone
    std::array<std::string, 2> who;   // each team's player as the log names it
    ServerConfig::Millis report_wait{0};
    bool keep_moves = false;  // tell the owner every move (for its store)
    ServerMetrics* metrics = nullptr;
    std::function<void(const std::string&)> log;  // safe from any thread
};

// A started match as it is played: the server's board (the authority), the moves so far, the
// reports and, once decided, the result; and the two players' links, which its relays go to.
// All of it runs on its home executor, the thread of one of its players, so that a move goes
// from the mover's connection here and on to the opponent's without passing the lobby. The
// lobby keeps who is who, the grace periods and the end; it hands the match what happens to
// its players by posting to its home, and hears of the end by a post back.
class MatchPlay : public Seat, public std::enable_shared_from_this<MatchPlay> {
  public:
    using Clock = std::chrono::steady_clock;

    MatchPlay(MatchSetup setup, std::unique_ptr<RulesMatch> referee,
              std::vector<std::string> played);

    const asio::any_io_executor& Home() const { return setup_.home; }
    // Any thread: runs the message on the home executor (at once when called there).
    void Take(const std::shared_ptr<Link>& link, const Message& message,
              Clock::time_point arrived) override;

    // The rest on the home executor.
    // A new match: the links by team; each side hears its team, the map, its opponent's alias.
    void Begin(std::array<std::shared_ptr<Link>, 2> links, const std::string& map,
               const std::array<std::string, 2>& aliases);
    // A match taken over from another process: its players come back through Returned.
    void Resume();
    // A makemove or matchend of the player on `link`; nothing when it is no longer theirs.
    void Hear(const std::shared_ptr<Link>& link, const Message& message, Clock::time_point arrived);
    // The player of `team` is back on `link`: sync, the opponent's alias and, when the other
    // is away, `other_gone` (its seconds left).
    void Returned(int team, std::shared_ptr<Link> link, const std::string& opponent_alias,
                  const std::optional<std::string>& other_gone);
    void Left(int team);
    // The grace period of `team` ran out while it was away.
    void Forfeit(int team);
    // A notice for the player of `team`, in order with the moves relayed to it.
    void Tell(int team, const Message& message);

    // Any thread.
    bool Decided() const { return decided_.load(std::memory_order_acquire); }
    std::vector<std::string> Moves() const;
    size_t MoveCount() const;

  private:
    void Move(int team, const std::string& value, Clock::time_point arrived);
    void Report(int team, const std::string& value);
    void Refuse(int team, Refusal cause, const std::string& why);
    void Send(int team, const Message& message, Clock::time_point relayed_from = {});
    // The board has ended the match: both reports, or the report timer, close it.
    void BoardDecided();
    void Force(int winner, std::string reason);
    void End();
    int TeamOf(const std::shared_ptr<Link>& link) const;
    // The lobby is gone (a cluster's, with its lead): so are the links' owners; nothing is sent.
    bool Orphaned() const { return setup_.owner.expired(); }
    int Winner() const { return forced_winner_ != -1 ? forced_winner_ : referee_->Winner(); }

    MatchSetup setup_;
    std::unique_ptr<RulesMatch> referee_;
    mutable std::mutex played_lock_;  // written here, read by the lobby for its store
    std::vector<std::string> played_;
    std::array<std::shared_ptr<Link>, 2> links_;  // by team; none while away
    std::array<std::optional<std::string>, 2> reports_;
    int forced_winner_ = -1;
    std::string forced_reason_;
    std::atomic<bool> decided_{false};
    bool ended_ = false;
    asio::steady_timer report_timer_;
};
