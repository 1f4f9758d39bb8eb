/*
 * Keeps running matches and aliases in Redis through Lua scripts, which Redis runs without
 * interleaving other commands, so a check and the writes after it act as one. Each event builds
 * its keys and arguments and goes through Write, whose scripts compare the leader key with node_
 * before changing anything and answer 'ok' or a reason. A reason reaches refused_; a lost
 * connection is only logged. Load reads everything back in one script and turns the reply into a
 * StoredLobby.
 */
#include "server/cluster/redis_lobby_store.h"

#include <charconv>

#include "server/cluster/cluster_keys.h"
#include "server/cluster/played_note.h"

namespace {

// KEYS: leader, matches, match, moves. ARGV: node, id, lifetime, attacker, defender, their
// aliases, then the moves.
constexpr const char* kPublish = R"(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 'not the coordinator' end
redis.call('DEL', KEYS[3], KEYS[4])
redis.call('HSET', KEYS[3], 'attacker', ARGV[4], 'defender', ARGV[5],
           'attacker_alias', ARGV[6], 'defender_alias', ARGV[7])
for i = 8, #ARGV do redis.call('RPUSH', KEYS[4], ARGV[i]) end
redis.call('EXPIRE', KEYS[3], ARGV[3])
if #ARGV >= 8 then redis.call('EXPIRE', KEYS[4], ARGV[3]) end
redis.call('SADD', KEYS[2], ARGV[2])
return 'ok'
)";

// KEYS: leader, match, moves, the match's channel. ARGV: node, moves before, move, lifetime,
// the channel's note (the processes of its players hand it on).
constexpr const char* kAppend = R"(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 'not the coordinator' end
if redis.call('EXISTS', KEYS[2]) == 0 then return 'no such match' end
if redis.call('LLEN', KEYS[3]) ~= tonumber(ARGV[2]) then return 'the moves diverged' end
redis.call('RPUSH', KEYS[3], ARGV[3])
redis.call('EXPIRE', KEYS[2], ARGV[4])
redis.call('EXPIRE', KEYS[3], ARGV[4])
redis.call('PUBLISH', KEYS[4], ARGV[5])
return 'ok'
)";

// KEYS: leader, matches, match, moves. ARGV: node, id.
constexpr const char* kEnd = R"(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 'not the coordinator' end
redis.call('DEL', KEYS[3], KEYS[4])
redis.call('SREM', KEYS[2], ARGV[2])
return 'ok'
)";

// KEYS: leader, aliases. ARGV: node, identity, alias (none: forget the identity).
constexpr const char* kAlias = R"(
if redis.call('GET', KEYS[1]) ~= ARGV[1] then return 'not the coordinator' end
if ARGV[3] then redis.call('HSET', KEYS[2], ARGV[2], ARGV[3])
else redis.call('HDEL', KEYS[2], ARGV[2]) end
return 'ok'
)";

// KEYS: matches, aliases. {matches, aliases}: each running match as {id, attacker, defender,
// aliases, {moves}} (ids whose record expired are dropped from the set), then the aliases as
// identity, alias, identity, alias ...
constexpr const char* kLoad = R"(
local out = {}
for _, id in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  local key = 'tafl:match:' .. id
  local m = redis.call('HMGET', key, 'attacker', 'defender', 'attacker_alias', 'defender_alias')
  if m[1] and m[2] then
    table.insert(out, {id, m[1], m[2], m[3] or '', m[4] or '',
                       redis.call('LRANGE', key .. ':moves', 0, -1)})
  else
    redis.call('SREM', KEYS[1], id)
  end
end
return {out, redis.call('HGETALL', KEYS[2])}
)";

// Expects kLoad's row: id, attacker, defender, their two aliases, and the list of moves. Another
// shape, or an id that does not convert, gives none.
std::optional<StoredMatch> MatchFromReply(const RedisValue& row) {
    if (row.kind != RedisValue::Kind::Array || row.items.size() != 6) {
        return std::nullopt;
    }
    StoredMatch match;
    const std::string& id = row.items[0].text;
    if (std::from_chars(id.data(), id.data() + id.size(), match.id).ec != std::errc()) {
        return std::nullopt;
    }
    // Team 0 is the attacker, from items 1 and 3; team 1 is the defender, from items 2 and 4.
    for (size_t team = 0; team < 2; ++team) {
        match.identities[team] = row.items[1 + team].text;
        match.aliases[team] = row.items[3 + team].text;
    }
    for (const RedisValue& move : row.items[5].items) {
        match.moves.push_back(move.text);
    }
    return match;
}

// Relies on Load having checked that the reply holds two items.
StoredLobby FromReply(const RedisValue& reply) {
    StoredLobby lobby;
    for (const RedisValue& row : reply.items[0].items) {
        // An unreadable row is skipped, and the rest of the lobby still loads.
        if (std::optional<StoredMatch> match = MatchFromReply(row)) {
            lobby.matches.push_back(std::move(*match));
        }
    }
    const std::vector<RedisValue>& aliases = reply.items[1].items;
    // Identity and alias alternate in one flat list, so four items make two pairs; the bound
    // leaves out an unpaired last one.
    for (size_t i = 0; i + 1 < aliases.size(); i += 2) {
        lobby.aliases.emplace_back(aliases[i].text, aliases[i + 1].text);
    }
    return lobby;
}

}  // namespace

RedisLobbyStore::RedisLobbyStore(CommandFn command, std::string node, LogFn log,
                                 std::function<void(const std::string&)> refused)
    : command_(std::move(command)),
      node_(std::move(node)),
      log_(std::move(log)),
      refused_(std::move(refused)) {}

void RedisLobbyStore::Started(const StoredMatch& match) {
    Publish(match);
}

void RedisLobbyStore::Publish(const StoredMatch& match) {
    // The order is fixed by the script's ARGV numbers: these seven come first, and the moves start
    // at ARGV[8]. With three moves the script loops from 8 to 10; with none it creates no list.
    std::vector<std::string> args{node_,
                                  std::to_string(match.id),
                                  ClusterKeys::kMatchLifetime,
                                  match.identities[0],
                                  match.identities[1],
                                  match.aliases[0],
                                  match.aliases[1]};
    args.insert(args.end(), match.moves.begin(), match.moves.end());
    // The script deletes the old record and moves first, so publishing twice does not double the
    // list. It sends nothing on the match's channel, unlike kAppend.
    Write(kPublish,
          {ClusterKeys::kLeader, ClusterKeys::kMatches, ClusterKeys::Match(match.id),
           ClusterKeys::Moves(match.id)},
          args);
}

void RedisLobbyStore::Moved(uint64_t id, size_t before, const std::string& move) {
    if (moves_held_) {
        return;
    }
    // `before` serves twice: the script appends only if the list has that length, and the note
    // carries it as the new move's zero-based place. With four moves stored, it is 4 in both.
    Write(kAppend,
          {ClusterKeys::kLeader, ClusterKeys::Match(id), ClusterKeys::Moves(id),
           ClusterKeys::Played(id)},
          {node_, std::to_string(before), move, ClusterKeys::kMatchLifetime,
           PlayedNote(before, move)});
}

void RedisLobbyStore::Ended(uint64_t id) {
    // Deleting keys or set members that are absent is no error in Redis, so ending a match twice
    // still answers 'ok'.
    Write(kEnd,
          {ClusterKeys::kLeader, ClusterKeys::kMatches, ClusterKeys::Match(id),
           ClusterKeys::Moves(id)},
          {node_, std::to_string(id)});
}

void RedisLobbyStore::Registered(const std::string& identity, const std::string& alias) {
    // An empty alias is still stored, as an empty string counts as true in Lua.
    Write(kAlias, {ClusterKeys::kLeader, ClusterKeys::kAliases}, {node_, identity, alias});
}

void RedisLobbyStore::Forgot(const std::string& identity) {
    // Without a third argument ARGV[3] is nil, which sends the script to HDEL.
    Write(kAlias, {ClusterKeys::kLeader, ClusterKeys::kAliases}, {node_, identity});
}

void RedisLobbyStore::Write(const std::string& script, const std::vector<std::string>& keys,
                            const std::vector<std::string>& args) {
    // EVAL takes the number of keys after the script, to tell KEYS from ARGV: Forgot sends 2, two
    // keys, then two arguments.
    std::vector<std::string> command{"EVAL", script, std::to_string(keys.size())};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), args.begin(), args.end());
    // A write that cannot be sent is lost with the connection; the matches are published again
    // when it is back.
    command_(command,
             [this, alive = std::weak_ptr(alive_)](const std::optional<RedisValue>& reply) {
                 // `alive` is tested first, because `this` may be gone, and log_ and refused_ with
                 // it.
                 if (alive.expired() || (reply && !reply->IsError() && reply->text == "ok")) {
                     return;
                 }
                 const std::string why = !reply ? "connection lost" : reply->text;
                 log_("match store refused a write: " + why);
                 if (reply) {
                     refused_(why);
                 }
             });
}

void RedisLobbyStore::Load(std::function<void(std::optional<StoredLobby>)> done) {
    const bool sent = command_(
        {"EVAL", kLoad, "2", ClusterKeys::kMatches, ClusterKeys::kAliases},
        [this, done, alive = std::weak_ptr(alive_)](const std::optional<RedisValue>& reply) {
            if (alive.expired()) {
                return;
            }
            if (!reply || reply->kind != RedisValue::Kind::Array || reply->items.size() != 2) {
                log_("could not load the lobby: " +
                     (reply ? reply->text : std::string("connection lost")));
                done(std::nullopt);
                return;
            }
            done(FromReply(*reply));
        });
    // An unsent command gets no reply, so `done` is called here instead.
    if (!sent) {
        done(std::nullopt);
    }
}
