#include "server/cluster/local_matches.h"

#include <nlohmann/json.hpp>

#include "net/protocol_actions.h"
#include "server/cluster/cluster_keys.h"

namespace {

// KEYS: match, moves. ARGV: the first move wanted. {1 while the match runs (else 0), the
// number of moves, the moves from the first wanted}. A running match's list only grows.
constexpr const char* kRead = R"(
return {redis.call('EXISTS', KEYS[1]), redis.call('LLEN', KEYS[2]),
        redis.call('LRANGE', KEYS[2], ARGV[1], -1)}
)";

}  // namespace

LocalMatches::LocalMatches(const MapCatalogue::Entry& map, std::string node, CommandFn command,
                           SubscribeFn subscribe, UnsubscribeFn unsubscribe, ForwardFn forward,
                           LogFn log, ServerMetrics& metrics)
    : map_(map),
      node_(std::move(node)),
      command_(std::move(command)),
      subscribe_(std::move(subscribe)),
      unsubscribe_(std::move(unsubscribe)),
      forward_(std::move(forward)),
      log_(std::move(log)),
      metrics_(metrics) {}

LocalMatches::~LocalMatches() = default;

void LocalMatches::FromCoordinator(const std::shared_ptr<Link>& link, const Message& message,
                                   std::optional<uint64_t> match, int team) {
    const uint64_t session = link->Id();
    if (match) {
        Seat& seat = seats_[session];
        seat.link = link;
        Join(seat, session, *match, team);
        if (message.action == Actions::kTeam) {
            seat.next = 0;  // a new match: every move of the opponent's is for it
        } else if (message.action == Actions::kSync) {
            seat.sync = message;  // replaced by one from the list as it is now
            Reread(*match);
            return;
        }
    }
    Deliver(link, message);
}

// Notes wait while the replica is read, so that none overtakes a move.
void LocalMatches::Deliver(const std::shared_ptr<Link>& link, const Message& message) {
    const uint64_t session = link->Id();
    const auto it = seats_.find(session);
    if (it == seats_.end()) {
        link->Send(message);
        return;
    }
    Seat& seat = it->second;
    const auto match = matches_.find(seat.match);
    if (match != matches_.end() && (match->second->reading || seat.sync)) {
        seat.held.push_back(message);
        return;
    }
    link->Send(message);
    if (message.action == Actions::kMatchEnd) {
        Leave(session);
    }
}

LocalMatches::Match& LocalMatches::Join(Seat& seat, uint64_t session, uint64_t id, int team) {
    if (seat.match != id) {
        Unseat(session, seat.match);
        seat.next.reset();  // the connection has no board of this match yet
    }
    seat.match = id;
    seat.team = team;
    std::unique_ptr<Match>& match = matches_[id];
    if (!match) {
        match = std::make_unique<Match>(map_);
        match->epoch = next_epoch_++;
        // Read once the channel is heard: a move stored after that is on it, one before in the
        // list.
        subscribe_(ClusterKeys::Played(id),
                   [this, id, epoch = match->epoch, alive = std::weak_ptr(alive_)] {
                       const auto it = alive.expired() ? matches_.end() : matches_.find(id);
                       if (it != matches_.end() && it->second->epoch == epoch) {
                           it->second->subscribed = true;
                           Reread(id);
                       }
                   });
    }
    match->seats.insert(session);
    return *match;
}

void LocalMatches::Leave(uint64_t session) {
    const auto it = seats_.find(session);
    if (it == seats_.end()) {
        return;
    }
    const uint64_t id = it->second.match;
    seats_.erase(it);
    Unseat(session, id);
}

// A match none of whose players is here any more is dropped.
void LocalMatches::Unseat(uint64_t session, uint64_t id) {
    const auto match = matches_.find(id);
    if (match == matches_.end()) {
        return;
    }
    match->second->seats.erase(session);
    if (match->second->seats.empty()) {
        unsubscribe_(ClusterKeys::Played(id));
        matches_.erase(match);
    }
}

void LocalMatches::Closed(uint64_t session) {
    Leave(session);
}

void LocalMatches::Clear() {
    seats_.clear();
    matches_.clear();
}

// A replica with a tentative move waits for its answer before it reads.
void LocalMatches::Reread(uint64_t id) {
    const auto it = matches_.find(id);
    if (it == matches_.end()) {
        return;
    }
    Match& match = *it->second;
    match.reading = true;
    if (!match.subscribed || match.read_sent || match.replica.Tentative()) {
        return;
    }
    match.read_sent = true;
    const size_t from = match.replica.Size();
    command_(
        {"EVAL", kRead, "2", ClusterKeys::Match(id), ClusterKeys::Moves(id), std::to_string(from)},
        [this, id, from, epoch = match.epoch,
         alive = std::weak_ptr(alive_)](const std::optional<RedisValue>& reply) {
            if (!alive.expired()) {
                ReadDone(id, epoch, from, reply);
            }
        });
}

// The moves after those the replica has are played on it.
void LocalMatches::ReadDone(uint64_t id, uint64_t epoch, size_t from,
                            const std::optional<RedisValue>& reply) {
    const auto it = matches_.find(id);
    if (it == matches_.end() || it->second->epoch != epoch || !reply) {
        return;  // dropped meanwhile, or Redis is gone (and everything with it)
    }
    Match& match = *it->second;
    match.read_sent = false;
    if (reply->kind != RedisValue::Kind::Array || reply->items.size() != 3 ||
        reply->items[0].integer != 1) {
        Gone(id);
        return;
    }
    std::string why;
    if (size_t(reply->items[1].integer) < from || from != match.replica.Size()) {
        match.replica.Reset({}, why);  // not the list it was built from: read whole
        Reread(id);
        return;
    }
    for (const RedisValue& move : reply->items[2].items) {
        if (!match.replica.Add(move.text, why)) {
            log_("match " + std::to_string(id) + ": stored move " +
                 std::to_string(match.replica.Size() + 1) + " does not replay here (" + why +
                 "); its moves go to the coordinator");
            Gone(id);
            return;
        }
    }
    match.reading = false;
    // What the channel carried meanwhile: the older notes are in the list already.
    const std::deque<std::string> early = std::move(match.early);
    match.early.clear();
    for (const std::string& note : early) {
        if (!match.reading) {
            Apply(id, match, note);
        }
    }
    if (!match.reading) {
        HandOn(id);
        CheckPending(id);
    }
}

// The match is not running (any more): its players' moves and notes go their old way, to and
// from the coordinator, which answers them as it answers any.
void LocalMatches::Gone(uint64_t id) {
    const auto it = matches_.find(id);
    if (it == matches_.end()) {
        return;
    }
    std::unique_ptr<Match> match = std::move(it->second);
    matches_.erase(it);
    unsubscribe_(ClusterKeys::Played(id));
    for (const Pending& move : match->pending) {
        const auto seat = seats_.find(move.session);
        if (seat == seats_.end()) {
            continue;
        }
        if (const std::shared_ptr<Link> link = seat->second.link.lock()) {
            forward_(*link, move.message);
        }
    }
    for (const uint64_t session : match->seats) {
        const auto seat = seats_.find(session);
        if (seat == seats_.end()) {
            continue;
        }
        std::deque<Message> held = std::move(seat->second.held);
        if (seat->second.sync) {
            held.push_front(*seat->second.sync);
        }
        const std::shared_ptr<Link> link = seat->second.link.lock();
        seats_.erase(seat);
        for (const Message& message : held) {
            if (link) {
                link->Send(message);
            }
        }
    }
}

void LocalMatches::OnPlayed(uint64_t id, const std::string& payload) {
    const auto it = matches_.find(id);
    if (it == matches_.end()) {
        return;
    }
    Match& match = *it->second;
    if (match.reading) {
        match.early.push_back(payload);
        return;
    }
    Apply(id, match, payload);
    if (!match.reading) {
        HandOn(id);
        CheckPending(id);
    }
}

// One stored move, as the channel carries it. A gap or a move that differs from the replica's
// (a tentative move that lost to another) has the list read again.
void LocalMatches::Apply(uint64_t id, Match& match, const std::string& payload) {
    size_t index = 0;
    std::string move;
    try {
        const nlohmann::json note = nlohmann::json::parse(payload);
        index = note.at("i").get<size_t>();
        move = note.at("v").get<std::string>();
    } catch (const nlohmann::json::exception&) {
        log_("ignored a malformed note on the channel of match " + std::to_string(id));
        return;
    }
    MatchReplica& replica = match.replica;
    if (index < replica.Size()) {
        if (replica.MoveAt(index) != move) {
            if (index < replica.Stored()) {
                std::string why;
                replica.Reset({}, why);  // a stored move differs: built again from the list
            }
            Reread(id);
        } else if (replica.Tentative() && index + 1 == replica.Size()) {
            replica.Confirm();
        }
        return;
    }
    std::string why;
    if (index != replica.Size() || replica.Tentative() || !replica.Add(move, why)) {
        Reread(id);
    }
}

// Each player of the match gets what it has not seen: the sync it waits for, the opponent's
// stored moves, then the coordinator's notes held meanwhile.
void LocalMatches::HandOn(uint64_t id) {
    const auto found = matches_.find(id);
    if (found == matches_.end()) {
        return;
    }
    const std::vector<uint64_t> sessions(found->second->seats.begin(), found->second->seats.end());
    for (const uint64_t session : sessions) {
        const auto it = matches_.find(id);
        const auto seat = seats_.find(session);
        if (it == matches_.end() || it->second->reading) {
            return;
        }
        if (seat == seats_.end() || seat->second.match != id) {
            continue;
        }
        const MatchReplica& replica = it->second->replica;
        Seat& place = seat->second;
        const std::shared_ptr<Link> link = place.link.lock();
        if (!link) {
            continue;
        }
        // A new board's notes (team, map, whose turn) were held while the replica was read:
        // they go before its first moves, which were stored after them. Its end goes after.
        if (place.next == size_t(0) && !place.sync) {
            while (!place.held.empty() && place.held.front().action != Actions::kMatchEnd) {
                link->Send(place.held.front());
                place.held.pop_front();
            }
        }
        // A connection that follows the match gets the moves it missed before a new board.
        for (; place.next && *place.next < replica.Stored(); ++*place.next) {
            if (replica.TeamAt(*place.next) != place.team) {
                link->Send({Actions::kMakeMove, replica.MoveAt(*place.next)});
            }
        }
        if (place.sync && !replica.Tentative()) {
            place.sync.reset();
            link->Send({Actions::kSync, replica.Sync(place.team)});
            place.next = replica.Stored();
        }
        if (place.sync) {
            continue;
        }
        const std::deque<Message> held = std::move(place.held);
        place.held.clear();
        for (const Message& message : held) {
            link->Send(message);
            if (message.action == Actions::kMatchEnd) {
                Leave(session);  // `place` is gone; what followed still goes to the link
            }
        }
    }
}
