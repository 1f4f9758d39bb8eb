#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/cluster/match_replica.h"
#include "server/cluster/redis_connection.h"
#include "server/link.h"
#include "server/log_throttle.h"

// The running matches of this process's connections. Each has a replica of the referee, built
// from the match's moves in Redis; a move from one of these players is checked on it and, when
// legal, stored by a script that appends it only if the list holds exactly the replica's moves
// and that publishes it, in the same step, on the match's channel (to the opponent's process)
// and to the coordinator (as a move checked and stored). The opponent's process hands it on
// from the channel: every move once, in the order stored, and before anything the coordinator
// says about it, which comes later on the same subscription.
//
// A process learns the match of a connection from the coordinator's "team" and "sync" (marked
// with the match and team); it sends a "sync" of its own once its replica is read, and holds
// the coordinator's notes to a connection while its replica is being read.
//
// local_matches.cpp holds the seats, the replicas and what is handed on; local_matches_moves.cpp
// the checking and storing of the players' moves.
class LocalMatches {
  public:
    using Clock = std::chrono::steady_clock;
    using CommandFn =
        std::function<bool(const std::vector<std::string>&, RedisConnection::ReplyFn)>;
    using SubscribeFn = std::function<void(const std::string&, std::function<void()> subscribed)>;
    using UnsubscribeFn = std::function<void(const std::string&)>;
    // To the coordinator as the client sent it.
    using ForwardFn = std::function<void(const Link&, const Message&)>;
    using LogFn = std::function<void(const std::string&)>;

    LocalMatches(const MapCatalogue::Entry& map, std::string node, CommandFn command,
                 SubscribeFn subscribe, UnsubscribeFn unsubscribe, ForwardFn forward, LogFn log,
                 ServerMetrics& metrics);
    ~LocalMatches();

    // A message from the coordinator for `link`; `match`, `team`: the match it places the
    // player in ("team", or "sync" of a running match).
    void FromCoordinator(const std::shared_ptr<Link>& link, const Message& message,
                         std::optional<uint64_t> match, int team);
    // A message from `link`'s player: a move is checked here, anything else waits behind the
    // player's moves not yet stored. False when it goes to the coordinator now (a move: the
    // player is in no match known here).
    bool Take(const std::shared_ptr<Link>& link, const Message& message, Clock::time_point arrived);
    // A note on match `id`'s channel.
    void OnPlayed(uint64_t id, const std::string& payload);
    void Closed(uint64_t session);
    // Redis is gone: every replica with it.
    void Clear();

  private:
    struct Seat {
        std::weak_ptr<Link> link;
        uint64_t match = 0;
        int team = -1;
        std::optional<size_t> next;   // the next move to hand it; none before it has a board
        std::optional<Message> sync;  // the coordinator's, replaced once the replica is read
        std::deque<Message> held;     // the coordinator's, while the replica is read
    };
    // A player's message: a move to check, or one for the coordinator that waits behind them.
    struct Pending {
        uint64_t session;
        Message message;
        Clock::time_point arrived;
        bool fresh = false;  // checked again on the list as read after it came
    };
    struct Match {
        explicit Match(const MapCatalogue::Entry& map) : replica(map) {}
        MatchReplica replica;
        uint64_t epoch = 0;   // replies for an older Match of the same id are ignored
        bool reading = true;  // the list is wanted or being read: moves and notes wait
        bool subscribed = false;
        bool read_sent = false;
        std::set<uint64_t> seats;
        std::deque<Pending> pending;    // moves of its players, in arrival order
        std::deque<std::string> early;  // channel notes heard while reading
    };

    Match& Join(Seat& seat, uint64_t session, uint64_t id, int team);
    void Leave(uint64_t session);
    void Unseat(uint64_t session, uint64_t id);
    void ReadDone(uint64_t id, uint64_t epoch, size_t from, const std::optional<RedisValue>& reply);
    void Gone(uint64_t id);
    void Apply(uint64_t id, Match& match, const std::string& payload);
    void Reread(uint64_t id);
    void HandOn(uint64_t id);
    void Deliver(const std::shared_ptr<Link>& link, const Message& message);
    void CheckPending(uint64_t id);
    void Store(uint64_t id, Match& match, const Pending& move, const Link& link,
               const std::string& text);
    void Stored(uint64_t id, uint64_t epoch, size_t before, const Pending& move,
                const std::optional<RedisValue>& reply);
    void Refuse(const Link& link, Refusal cause, const std::string& why);

    const MapCatalogue::Entry& map_;
    const std::string node_;
    CommandFn command_;
    SubscribeFn subscribe_;
    UnsubscribeFn unsubscribe_;
    ForwardFn forward_;
    LogFn log_;
    ServerMetrics& metrics_;
    std::unordered_map<uint64_t, Seat> seats_;                      // by session id
    std::unordered_map<uint64_t, std::unique_ptr<Match>> matches_;  // by match id
    uint64_t next_epoch_ = 1;
    std::array<LogThrottle, kRefusalCount> refusal_log_;
    // Replies that come back after this object is gone find this expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
