// The moves of a process's players: checked on the replica, stored, refused.
#include <nlohmann/json.hpp>

#include "net/identity_tag.h"
#include "net/protocol_actions.h"
#include "server/cluster/cluster_keys.h"
#include "server/cluster/cluster_note.h"
#include "server/cluster/local_matches.h"
#include "server/cluster/played_note.h"

namespace {

// KEYS: match, moves, the match's channel, the coordinator's channel. ARGV: moves before, move,
// lifetime, the channel's note, the coordinator's note. 'ok'; 'gone' when the match is not
// running; else the number of moves the list holds.
constexpr const char* kPlay = R"(
if redis.call('EXISTS', KEYS[1]) == 0 then return 'gone' end
local held = redis.call('LLEN', KEYS[2])
if held ~= tonumber(ARGV[1]) then return held end
redis.call('RPUSH', KEYS[2], ARGV[2])
redis.call('EXPIRE', KEYS[1], ARGV[3])
redis.call('EXPIRE', KEYS[2], ARGV[3])
redis.call('PUBLISH', KEYS[3], ARGV[4])
redis.call('PUBLISH', KEYS[4], ARGV[5])
return 'ok'
)";

}  // namespace

// One move at a time is checked and stored per match; the next waits for its answer.
void LocalMatches::CheckPending(uint64_t id) {
    for (;;) {
        const auto it = matches_.find(id);
        if (it == matches_.end()) {
            return;
        }
        Match& match = *it->second;
        if (match.reading || match.replica.Tentative() || match.pending.empty()) {
            return;
        }
        const Pending move = std::move(match.pending.front());
        match.pending.pop_front();
        const auto seat = seats_.find(move.session);
        const std::shared_ptr<Link> link =
            seat == seats_.end() || seat->second.match != id ? nullptr : seat->second.link.lock();
        if (!link) {
            continue;  // a closed connection's last words
        }
        if (move.message.action != Actions::kMakeMove) {
            forward_(*link, move.message);
            continue;
        }
        MatchReplica::Verdict verdict = match.replica.Check(seat->second.team, move.message.value);
        if (verdict.refusal && !move.fresh) {
            // The replica may lag the list (a move stored elsewhere not heard yet): a refusal
            // stands only on the list as it is.
            match.pending.push_front(move);
            match.pending.front().fresh = true;
            Reread(id);
            return;
        }
        if (verdict.refusal) {
            Refuse(*link, *verdict.refusal, verdict.why);
            if (*verdict.refusal == Refusal::MoveOutOfTurn) {
                link->Send({Actions::kWaitMove, ""});
            }
            continue;
        }
        Store(id, match, move, *link, verdict.move);
    }
}

bool LocalMatches::Take(const std::shared_ptr<Link>& link, const Message& message,
                        Clock::time_point arrived) {
    const auto seat = seats_.find(link->Id());
    const auto it = seat == seats_.end() ? matches_.end() : matches_.find(seat->second.match);
    if (it == matches_.end()) {
        return false;
    }
    Match& match = *it->second;
    // A move in flight is ahead already: the script was sent first on the same connection.
    if (message.action != Actions::kMakeMove && !match.reading && match.pending.empty()) {
        return false;
    }
    match.pending.push_back({link->Id(), message, arrived});
    CheckPending(it->first);
    return true;
}

void LocalMatches::Store(uint64_t id, Match& match, const Pending& move, const Link& link,
                         const std::string& text) {
    const size_t before = match.replica.Size() - 1;
    const nlohmann::json checked{
        {"n", node_},          {"s", link.Id()},      {"p", link.Peer()},
        {"a", link.Address()}, {"id", link.identity}, {"act", Actions::kMakeMove},
        {"val", text},         {"stored", before},    {"m", id}};
    const bool sent =
        command_({"EVAL", kPlay, "4", ClusterKeys::Match(id), ClusterKeys::Moves(id),
                  ClusterKeys::Played(id), ClusterKeys::kLobby, std::to_string(before), text,
                  ClusterKeys::kMatchLifetime, PlayedNote(before, text), DumpNote(checked)},
                 [this, id, before, move, epoch = match.epoch,
                  alive = std::weak_ptr(alive_)](const std::optional<RedisValue>& reply) {
                     if (!alive.expired()) {
                         Stored(id, epoch, before, move, reply);
                     }
                 });
    if (!sent) {
        match.replica.Drop();  // no Redis: the connections are being closed
    }
}

void LocalMatches::Stored(uint64_t id, uint64_t epoch, size_t before, const Pending& move,
                          const std::optional<RedisValue>& reply) {
    const auto it = matches_.find(id);
    if (it == matches_.end() || it->second->epoch != epoch || !reply) {
        return;
    }
    Match& match = *it->second;
    const bool ours = match.replica.Tentative() && match.replica.Size() == before + 1;
    if (reply->kind == RedisValue::Kind::Integer) {
        // Another move came first: taken back, and checked again on the list as it is.
        if (ours) {
            match.replica.Drop();
        }
        match.pending.push_front(move);
        Reread(id);
        return;
    }
    if (reply->IsError() || reply->text != "ok") {
        if (reply->IsError()) {
            log_("match " + std::to_string(id) + ": a move could not be stored: " + reply->text);
        }
        if (ours) {
            match.replica.Drop();
        }
        match.pending.push_front(move);
        Gone(id);
        return;
    }
    if (ours) {
        match.replica.Confirm();
    }
    if (match.reading) {
        Reread(id);
        return;
    }
    HandOn(id);
    CheckPending(id);
}

// As the lobby refuses a move: counted, logged at most once a second per cause.
void LocalMatches::Refuse(const Link& link, Refusal cause, const std::string& why) {
    metrics_.Refused(cause);
    size_t skipped = 0;
    if (refusal_log_[size_t(cause)].Allow(LogThrottle::Clock::now(), skipped)) {
        log_("player " + IdentityTag(link.identity) + ": move refused, " + why +
             (skipped ? " (and " + std::to_string(skipped) + " more such since the last line)"
                      : std::string()));
    }
}
