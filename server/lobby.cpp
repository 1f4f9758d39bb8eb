/*
 * Turns what links report into changes to the players, the aliases and the queue. OnMessage takes
 * a link's first message as its connect, which ties link and Player together, and passes later
 * ones on by action. OnClosed undoes the tie, takes the player out of the queue or tells its
 * match, and lets ForgetIfIdle drop the record or park it in idle_. Parked players go when they
 * expire or when a newcomer needs the room. A player in state Queue without a match is waiting;
 * with one, it is paired and the match is still pending.
 */
#include "server/lobby.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "net/identity_tag.h"
#include "net/protocol_actions.h"
#include "net/sync_info.h"
#include "server/alias_rules.h"

namespace {

constexpr size_t kMaxIdentityLength = 64;  // a GUID's text is 36

// Accepts 1 to 64 bytes from 0x21 to 0x7E, so no spaces or control characters. Bytes from 0x80 up
// fail whether char is signed or not.
bool ValidIdentity(const std::string& identity) {
    return !identity.empty() && identity.size() <= kMaxIdentityLength &&
           std::all_of(identity.begin(), identity.end(),
                       [](char c) { return c > 0x20 && c < 0x7F; });
}

// Client text in a log line: quoted and escaped, so it can neither forge lines nor flood them.
std::string Quote(const std::string& text) {
    // Cutting at 40 bytes can split a UTF-8 character; the replace handler substitutes the broken
    // part where dump would otherwise throw.
    return nlohmann::json(text.substr(0, 40))
        .dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// A configured seed other than 0 makes the random sequence repeatable from run to run.
uint32_t Seed(uint32_t configured) {
    return configured != 0 ? configured : std::random_device{}();
}

}  // namespace

// The courier is built from executor_ because the parameter has been moved from by then, which
// relies on executor_ being declared first. The config, map and metrics are held by reference and
// must outlive the lobby.
Lobby::Lobby(asio::any_io_executor executor, const ServerConfig& config,
             const MapCatalogue::Entry& map, LogFn log, ServerMetrics& metrics)
    : executor_(std::move(executor)),
      courier_(executor_),
      config_(config),
      metrics_(metrics),
      map_(map),
      log_(std::move(log)),
      rng_(Seed(config.seed)),
      new_identities_(config.max_new_identities_per_minute) {}

// Relaxed order is enough: each gauge is a number on its own, and no other data is published
// through it.
void Lobby::Gauges() {
    metrics_.players_queued.store(int64_t(queue_.size()), std::memory_order_relaxed);
    metrics_.matches_running.store(int64_t(matches_.size()), std::memory_order_relaxed);
}

void Lobby::OnMessage(const std::shared_ptr<Link>& session, const Message& message,
                      Clock::time_point arrived) {
    // This can erase players, so it runs before any record is looked up. A connected player is not
    // at risk, as HandleConnect took it off idle_.
    ForgetExpired();
    if (session->identity.empty()) {
        if (message.action != Actions::kConnect) {
            RefuseConnection(*session, "first frame is " + Quote(message.action) + ", not connect");
            return;
        }
        HandleConnect(session, message.value);
        return;
    }
    Player* player = session->player;
    if (player == nullptr || player->session != session) {
        return;  // a replaced connection's last words
    }
    const std::string& action = message.action;
    if (action == Actions::kConnect) {
        RefuseConnection(*session, "a second connect on one connection");
    } else if (action == Actions::kRegister) {
        HandleRegister(*player, message.value);
    } else if (action == Actions::kEnterQueue) {
        HandleEnterQueue(*player);
    } else if (action == Actions::kLeaveQueue) {
        HandleLeaveQueue(*player);
    } else if (action == Actions::kMatchFound) {
        HandleAccept(*player, message.value);
    } else if (action == Actions::kMakeMove || action == Actions::kMatchEnd) {
        HandleInMatch(*player, message, arrived);
    } else if (action != Actions::kConfirm) {
        Log(Who(*player) + ": ignored action " + Quote(action));
    }
}

void Lobby::OnClosed(Link& session, const std::string& reason) {
    Player* player = session.identity.empty() ? nullptr : Find(session.identity);
    Log("connection " + std::to_string(session.Id()) + " (" + session.Peer() +
        (player ? ", " + Who(*player) : std::string()) + ") closed: " + reason);
    if (player == nullptr || player->session.get() != &session) {
        return;  // never announced itself, or already replaced by a newer connection
    }
    // Cleared before the rest, since ForgetIfIdle keeps any player that still has a session.
    player->session.reset();
    session.Sit({});
    if (player->state == PlayerState::Queue) {
        if (player->match) {
            CancelPending(player->match, player->identity, "a player disconnected");
        } else {
            RemoveFromQueue(player->identity);
            player->state = PlayerState::Menu;
        }
    } else if (player->state == PlayerState::Game) {
        PlayerLeft(*player);
    }
    // Goes by identity, so the state is read afresh after the branches above; a player not back in
    // Menu is kept.
    ForgetIfIdle(session.identity);
}

void Lobby::HandleConnect(const std::shared_ptr<Link>& session, const std::string& identity) {
    if (!ValidIdentity(identity)) {
        RefuseConnection(*session, "connect without a valid identity");
        return;
    }
    auto it = players_.find(identity);
    if (it == players_.end()) {
        // Only identities not in the table count against the rate; a known player may reconnect
        // freely.
        if (!new_identities_.Allow(session->Address(), IdlePlayers::Clock::now())) {
            RefuseConnection(*session, "more than " +
                                           std::to_string(config_.max_new_identities_per_minute) +
                                           " new players a minute from " + session->Address());
            return;
        }
        if (!MakeRoomForNewPlayer()) {
            RefuseConnection(*session, "too many players");
            return;
        }
        Player fresh;
        fresh.identity = identity;
        fresh.tag = IdentityTag(identity);
        it = players_.emplace(identity, std::move(fresh)).first;
    }
    Player& player = it->second;
    idle_.Remove(identity);
    session->identity = identity;
    session->player = &player;
    session->Announce();
    // The new session is in place before the old one closes, so the old one's OnClosed finds a
    // different session and leaves the player's state alone.
    if (std::shared_ptr<Link> old = std::exchange(player.session, session)) {
        old->Sit({});
        old->Close("replaced by a new connection of the same player");
    }
    Log("connection " + std::to_string(session->Id()) + " (" + session->Peer() + ") is " +
        Who(player) + " [" + StateName(player.state) + "]");

    if (player.state == PlayerState::Game) {
        PlayerReturned(player);
    } else if (player.state == PlayerState::Queue) {
        session->Send({Actions::kSync, ToJson(SyncInfo{"Queue", 0, 0, ""})});
        // The match is offered again only if this player has not accepted it yet; one who has just
        // gets the queue state.
        if (player.match && !player.match->accepted[size_t(player.match->Slot(identity))]) {
            session->Send({Actions::kMatchFound, ""});
        }
    }
}

void Lobby::HandleRegister(Player& player, const std::string& typed) {
    AliasCheck check = CheckAlias(typed);
    if (!check.refusal.empty()) {
        player.session->Send({Actions::kRegister, check.refusal});
        return;
    }
    const std::string alias = std::move(check.alias);
    const std::string key = std::move(check.key);
    // A key held by the same player passes, so registering one's own alias again succeeds.
    if (const auto holder = aliases_.find(key);
        holder != aliases_.end() && holder->second != player.identity) {
        Log(Who(player) + ": alias " + Quote(alias) + " refused, taken");
        player.session->Send({Actions::kRegister, "Alias is taken"});
        return;
    }
    // A real change frees the old key for others. If the new spelling gives the same key, the
    // entry stays and only the displayed alias changes.
    if (!player.alias.empty() && AliasKey(player.alias) != key) {
        aliases_.erase(AliasKey(player.alias));
    }
    aliases_[key] = player.identity;
    player.alias = alias;
    if (store_ != nullptr) {
        store_->Registered(player.identity, alias);
    }
    Log(Who(player) + ": registered alias " + Quote(alias));
    player.session->Send({Actions::kRegister, Actions::kConfirmed});
}

void Lobby::HandleEnterQueue(Player& player) {
    if (player.state != PlayerState::Menu) {
        return;  // already queued or playing: a repeated request changes nothing
    }
    if (stopping_) {
        TellStopping(player);
        return;
    }
    player.state = PlayerState::Queue;
    queue_.push_back(player.identity);
    Gauges();
    PairQueued();
}

void Lobby::HandleLeaveQueue(Player& player) {
    if (player.state != PlayerState::Queue) {
        return;
    }
    // Once paired, leaving concerns the opponent too, so the pending match is cancelled rather
    // than just this player's place in the queue.
    if (player.match) {
        CancelPending(player.match, player.identity, "a player left the queue");
    } else {
        RemoveFromQueue(player.identity);
        player.state = PlayerState::Menu;
    }
}

// Scans the whole queue and keeps the order of the rest; an identity that is not queued changes
// nothing.
void Lobby::RemoveFromQueue(const std::string& identity) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), identity), queue_.end());
    Gauges();
}

// A player with no connection and no match is forgotten, or kept for its alias until it
// expires (or the table is full and it is the one seen least recently).
void Lobby::ForgetIfIdle(std::string identity) {
    // The identity is a copy because the erase below would destroy the string if a caller passed
    // the player's own.
    const auto it = players_.find(identity);
    if (it == players_.end() || it->second.session || it->second.state != PlayerState::Menu) {
        return;
    }
    if (it->second.alias.empty()) {
        players_.erase(it);
    } else {
        idle_.Add(identity, IdlePlayers::Clock::now());
    }
}

// One place is enough for one newcomer: with max_players 1000 and 1000 known, the longest idle
// player goes and 999 remain.
bool Lobby::MakeRoomForNewPlayer() {
    if (players_.size() < config_.max_players) {
        return true;
    }
    const std::optional<std::string> oldest = idle_.Oldest();
    if (!oldest) {
        return false;  // everyone is connected or in a match
    }
    Forget(*oldest);
    return true;
}

// With a forget_after of one hour, a player parked 61 minutes ago goes and one parked 59 minutes
// ago stays.
void Lobby::ForgetExpired() {
    const auto cutoff = IdlePlayers::Clock::now() - config_.forget_after;
    for (const std::string& identity : idle_.TakeSeenBefore(cutoff)) {
        Forget(identity);
    }
}

void Lobby::Forget(const std::string& identity) {
    idle_.Remove(identity);
    const auto it = players_.find(identity);
    if (it == players_.end()) {
        return;
    }
    if (!it->second.alias.empty()) {
        if (store_ != nullptr) {
            store_->Forgot(identity);
        }
        // The alias is freed only if it still points to this identity, so another holder's claim
        // is not removed.
        if (const auto held = aliases_.find(AliasKey(it->second.alias));
            held != aliases_.end() && held->second == identity) {
            aliases_.erase(held);
        }
    }
    // Comes last, because the alias read above lives in this record.
    players_.erase(it);
}

// Null if unknown. The pointer survives other insertions into the map, but not the erasure of this
// player.
Player* Lobby::Find(const std::string& identity) {
    const auto it = players_.find(identity);
    return it == players_.end() ? nullptr : &it->second;
}

// Every refusal made through here counts as BadConnect, including those for rate or a full table.
// Cleanup follows later in OnClosed, which never runs inside Close.
void Lobby::RefuseConnection(Link& session, const std::string& reason) {
    metrics_.Refused(Refusal::BadConnect);
    session.Close(reason);
}
