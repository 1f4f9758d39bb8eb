#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

#include <asio/any_io_executor.hpp>

#include "server/courier.h"
#include "server/identity_rate.h"
#include "server/idle_players.h"
#include "server/link.h"
#include "server/lobby_store.h"
#include "server/log_throttle.h"
#include "server/map_catalogue.h"
#include "server/match.h"
#include "server/player.h"
#include "server/server_config.h"
#include "server/server_metrics.h"

// The matchmaking logic: who is who, the queue, the matches and the grace periods. Everything
// runs on one strand (the executor given), so nothing here is locked; the sessions post what
// they hear to it. A started match is played on an executor of its own (MatchPlay): its moves
// go there from the players' connections without passing this strand, and it posts its end
// back here.
//
// lobby.cpp holds the connections, aliases and the queue; lobby_match.cpp the pairing, the
// start and end of a match and the grace period.
class Lobby : public SessionHandler, private MatchOwner {
  public:
    using LogFn = std::function<void(const std::string&)>;

    Lobby(asio::any_io_executor executor, const ServerConfig& config,
          const MapCatalogue::Entry& map, LogFn log, ServerMetrics& metrics);

    const asio::any_io_executor& Executor() const override { return executor_; }
    void Hand(const asio::any_io_executor& to, std::function<void()> work) override {
        courier_.Hand(to, std::move(work));
    }
    void OnMessage(const std::shared_ptr<Link>& session, const Message& message,
                   Clock::time_point arrived) override;
    void OnClosed(Link& session, const std::string& reason) override;

    size_t MatchesFinished() const { return matches_finished_; }

    // Running matches and aliases are written to `store` as they go (none: memory only).
    void SetStore(LobbyStore* store) { store_ = store; }
    // Takes over a match another process ran: its players have `grace` to come back. False
    // (and logged) when the moves do not replay or a player is in another match here.
    bool Restore(const StoredMatch& stored);
    std::vector<StoredMatch> Running() const;
    // Takes over an alias another process's lobby had given `identity`, unless one of the two
    // is known here already or there is no room.
    void RestoreAlias(const std::string& identity, const std::string& alias);
    // identity, alias of every player that holds one.
    std::vector<std::pair<std::string, std::string>> Aliases() const;

    // The server is stopping: the queue goes back to the menu with a notice, no one is queued
    // from now on, matches being played go on; `drained` is called once none is left.
    void BeginStop(std::function<void()> drained);
    // Closes every player's connection (the matches left end as when connections are lost).
    void CloseAll(const std::string& reason);

  private:
    // Connections, aliases, queue.
    void RefuseConnection(Link& session, const std::string& reason);
    void HandleConnect(const std::shared_ptr<Link>& session, const std::string& identity);
    void HandleRegister(Player& player, const std::string& typed);
    void HandleEnterQueue(Player& player);
    void HandleLeaveQueue(Player& player);
    void RemoveFromQueue(const std::string& identity);
    void ForgetIfIdle(std::string identity);
    bool MakeRoomForNewPlayer();
    void ForgetExpired();
    void Forget(const std::string& identity);
    Player* Find(const std::string& identity);
    void Gauges();
    void Log(const std::string& line) { log_(line); }
    std::string Who(const Player& player) const { return "player " + player.tag; }

    // Stopping.
    bool TellStopping(Player& player);
    void CheckDrained();

    // Matches.
    void PairQueued();
    void CancelPending(std::shared_ptr<Match> match, std::string leaver, const std::string& reason);
    void HandleAccept(Player& player, const std::string& value);
    void StartMatch(std::shared_ptr<Match> match);
    // A makemove or matchend that came here: to the player's match, if it has one.
    void HandleInMatch(Player& player, const Message& message, Clock::time_point arrived);
    void PlayerLeft(Player& player);
    void PlayerReturned(Player& player);
    void Finish(std::shared_ptr<Match> match, const MatchResult& result);
    std::shared_ptr<MatchPlay> NewPlay(const Match& match, const asio::any_io_executor& home,
                                       std::unique_ptr<RulesMatch> referee,
                                       std::vector<std::string> played);
    // Runs `work` at the home of `match`'s play: posted there, or at once when that is here.
    void AtPlay(const Match& match, std::function<void(MatchPlay&)> work);
    // MatchOwner. MoveRefused logs the lobby's own refusals too.
    void MatchEnded(uint64_t id, const MatchResult& result) override;
    void MatchMoved(uint64_t id, size_t before, const std::string& move) override;
    void MoveRefused(const std::string& who, Refusal cause, const std::string& why) override;
    std::unique_ptr<RulesMatch> FreshReferee() const;
    StoredMatch Stored(const Match& match) const;

    asio::any_io_executor executor_;
    Courier courier_;
    const ServerConfig& config_;
    ServerMetrics& metrics_;
    const MapCatalogue::Entry& map_;
    LogFn log_;
    std::mt19937 rng_;
    std::unordered_map<std::string, Player> players_;       // by identity
    std::unordered_map<std::string, std::string> aliases_;  // AliasKey -> identity
    std::deque<std::string> queue_;                         // identities, oldest first
    IdlePlayers idle_;             // kept for their alias only, least recently seen first
    IdentityRate new_identities_;  // per address
    std::unordered_map<uint64_t, std::shared_ptr<Match>> matches_;
    uint64_t next_match_id_ = 1;
    size_t matches_finished_ = 0;
    LobbyStore* store_ = nullptr;                         // not owned
    std::array<LogThrottle, kRefusalCount> refusal_log_;  // one line a second per cause
    bool stopping_ = false;
    std::function<void()> drained_;
    // What the matches post here finds this expired once the lobby is gone (a cluster's lobby
    // goes with its lead).
    std::shared_ptr<MatchOwner> owner_token_{static_cast<MatchOwner*>(this), [](MatchOwner*) {}};
};
