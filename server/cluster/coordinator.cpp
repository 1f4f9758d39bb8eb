/*
 * Runs the lobby for the whole cluster by giving each remote connection a RemoteLink that the
 * lobby can treat like a local one. Notes enter through Take, which finds or opens the link and
 * passes the message to the lobby; what the lobby sends goes through SendTo to the channel of the
 * process that has the connection. Until TakeOver has read the stored matches, notes wait in
 * early_. A link leaves through Closed, whichever side ended it.
 */
#include "server/cluster/coordinator.h"

#include <asio/post.hpp>
#include <nlohmann/json.hpp>

#include "net/protocol_actions.h"
#include "server/cluster/cluster_keys.h"
#include "server/cluster/cluster_note.h"
#include "server/match.h"
#include "server/player.h"

namespace {

// Long enough for any note a closed connection's process sent before it heard of the close.
constexpr auto kClosedKept = std::chrono::seconds(30);

}  // namespace

void RemoteLink::Send(const Message& message, Clock::time_point) {
    if (open_) {
        owner_.SendTo(*this, message);
    }
}

void RemoteLink::CloseWhenSent(const std::string& reason) {
    if (open_) {
        // Cleared before the owner is told, so that a second close or a send arriving meanwhile
        // does nothing.
        open_ = false;
        owner_.Closed(*this, reason, true, true);
    }
}

void RemoteLink::Close(const std::string& reason) {
    if (open_) {
        open_ = false;
        owner_.Closed(*this, reason, true);
    }
}

// For a connection its own process has already lost: the link is removed here without sending a
// close back.
void RemoteLink::Gone(const std::string& reason) {
    if (open_) {
        open_ = false;
        owner_.Closed(*this, reason, false);
    }
}

Coordinator::Coordinator(asio::any_io_executor executor, const ServerConfig& config,
                         const MapCatalogue::Entry& map, std::string node,
                         RedisLobbyStore::CommandFn command, PublishFn publish, LogFn log,
                         ServerMetrics& metrics, std::function<void(const std::string&)> lost_lead)
    : executor_(executor),
      publish_(std::move(publish)),
      log_(log),
      store_(std::move(command), std::move(node), log, std::move(lost_lead)),
      lobby_(executor, config, map, log, metrics) {
    lobby_.SetStore(&store_);
}

Coordinator::~Coordinator() = default;

void Coordinator::TakeOver(std::function<void(bool)> done) {
    store_.Load([this, done = std::move(done)](std::optional<StoredLobby> lobby) {
        if (!lobby) {
            done(false);
            return;
        }
        for (const auto& [identity, alias] : lobby->aliases) {
            lobby_.RestoreAlias(identity, alias);
        }
        for (const StoredMatch& match : lobby->matches) {
            // Restored matches come before the waiting notes, so that players who announce
            // themselves find their match there.
            if (!lobby_.Restore(match)) {
                store_.Ended(match.id);  // cannot be played on: no process could replay it
            }
        }
        // Set before the replay, or Take would put each note straight back into early_.
        ready_ = true;
        for (const nlohmann::json& note : std::exchange(early_, {})) {
            Take(note);
        }
        done(true);
    });
}

// Writes what the lobby holds in memory back to the store, aliases first, for a Redis that may
// have come back without its data.
void Coordinator::Republish() {
    for (const auto& [identity, alias] : lobby_.Aliases()) {
        store_.Registered(identity, alias);
    }
    for (const StoredMatch& match : lobby_.Running()) {
        store_.Publish(match);
    }
}

// Session ids are unique only within one process, so the node name is part of the key: session 7
// of "4711-0badcafe" is "4711-0badcafe/7".
std::string Coordinator::Key(const std::string& node, uint64_t session) {
    return node + "/" + std::to_string(session);
}

void Coordinator::Take(const nlohmann::json& note) {
    if (!ready_) {
        early_.push_back(note);
        return;
    }
    const std::string node = note.value("n", "");
    const std::string kind = note.value("k", "");
    // Each note that gets this far counts as a sign of life, not just "alive", so a busy process
    // does not go silent when one of those is lost.
    nodes_seen_[node] = std::chrono::steady_clock::now();
    if (kind == "alive") {
        return;
    }
    const uint64_t session = note.value("s", uint64_t(0));
    const std::string key = Key(node, session);
    const auto it = links_.find(key);
    if (kind == "closed") {
        if (it != links_.end()) {
            it->second->Gone(note.value("why", ""));
        }
        return;
    }
    const Message message{note.value("act", ""), note.value("val", "")};
    const bool stored = message.action == Actions::kMakeMove && note.contains("stored");
    const std::shared_ptr<RemoteLink> link = LinkFor(key, note, message, stored);
    if (!link || !link->Open()) {
        return;
    }
    if (stored) {
        PlayStored(link, message, note.value("m", uint64_t(0)), note.at("stored").get<size_t>());
    } else {
        lobby_.OnMessage(link, message, std::chrono::steady_clock::now());
    }
}

// Only a connect (or a connection announcing itself again to a new coordinator) opens a link;
// anything else is a closed link's last words. A move stored before its connection announced
// itself here announces it.
std::shared_ptr<RemoteLink> Coordinator::LinkFor(const std::string& key, const nlohmann::json& note,
                                                 const Message& message, bool stored) {
    if (const auto it = links_.find(key); it != links_.end()) {
        // Announced again after a change of coordinator: known already.
        const bool again = message.action == Actions::kConnect && note.value("again", false);
        return again ? nullptr : it->second;
    }
    // closed_ remembers recently closed keys, so a late connect or stored move cannot bring back a
    // link that has just ended.
    if ((message.action != Actions::kConnect && !stored) || closed_.count(key) != 0) {
        return nullptr;
    }
    auto link =
        std::make_shared<RemoteLink>(*this, note.value("n", ""), note.value("s", uint64_t(0)),
                                     next_link_id_++, note.value("p", "?"), note.value("a", "?"));
    links_.emplace(key, link);
    if (stored) {
        // The lobby needs to know the player before the move is played, so a connect is made up
        // from the identity in the note.
        lobby_.OnMessage(link, {Actions::kConnect, note.value("id", "")},
                         std::chrono::steady_clock::now());
    }
    return link;
}

// The lobby plays a move stored already on its own board (the end, grace periods and "sync"
// follow from it) unless it has it already, taken over from the store.
void Coordinator::PlayStored(const std::shared_ptr<RemoteLink>& link, const Message& move,
                             uint64_t id, size_t index) {
    const std::shared_ptr<Match> match = link->player ? link->player->match : nullptr;
    if (!match || !match->Started() || match->id != id) {
        return;  // ended here meanwhile (a resignation crossing the move, say)
    }
    const size_t known = match->play->MoveCount();
    const std::string name =
        "match " + std::to_string(match->id) + ": stored move " + std::to_string(index + 1);
    // The index counts from 0: with 5 moves known, index 5 is the next move, 4 is a repeat to
    // ignore and 6 means that one is missing.
    if (index < known) {
        return;
    }
    if (index > known) {
        log_(name + " came after only " + std::to_string(known) + " moves here; not played");
        return;
    }
    // Holds just for the OnMessage call below, during which SendTo keeps back the wait-move
    // messages the lobby sends.
    playing_stored_ = true;
    store_.HoldMoves(true);
    lobby_.OnMessage(link, move, std::chrono::steady_clock::now());
    store_.HoldMoves(false);
    playing_stored_ = false;
    // A move that was played raises the count by exactly one; an unchanged count shows that the
    // lobby turned it down.
    if (match->play->MoveCount() != known + 1) {
        log_(name + " was refused here; this board lags the stored one");
    }
}

void Coordinator::DropAllLinks(const std::string& why) {
    // Gone leads to Closed, which erases the entry, so the loop takes the front link until none
    // are left instead of stepping an iterator.
    while (!links_.empty()) {
        links_.begin()->second->Gone(why);
    }
}

void Coordinator::DropSilentNodes(std::chrono::steady_clock::duration silence) {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(closed_, [&](const auto& entry) { return now - entry.second > kClosedKept; });
    for (auto node = nodes_seen_.begin(); node != nodes_seen_.end();) {
        if (now - node->second < silence) {
            ++node;
            continue;
        }
        log_("process " + node->first + " went silent; its connections count as closed");
        for (auto it = links_.begin(); it != links_.end();) {
            // The iterator moves on before Gone erases this entry, and the copied pointer keeps
            // the link alive through the call.
            const std::shared_ptr<RemoteLink> link = (it++)->second;
            if (link->node == node->first) {
                link->Gone("its process went silent");
            }
        }
        node = nodes_seen_.erase(node);
    }
}

void Coordinator::SendTo(RemoteLink& link, const Message& message) {
    // Moves reach the processes over the match's Played channel, so one sent from here would
    // arrive twice.
    if (message.action == Actions::kMakeMove ||
        (playing_stored_ && message.action == Actions::kWaitMove)) {
        return;
    }
    nlohmann::json note{{"s", link.session}, {"act", message.action}, {"val", message.value}};
    const Player* player = link.player;
    if ((message.action == Actions::kTeam || message.action == Actions::kSync) && player &&
        player->state == PlayerState::Game && player->match && player->match->Started()) {
        // Remembered on the link so that the match end can still name the match, even if the
        // player has left it by then.
        link.match = player->match->id;
        note["m"] = link.match;
        note["t"] = player->team;
    }
    if (message.action == Actions::kMatchEnd && link.match != 0) {
        // Ended in the store first: a move stored after this notice would reach a player who
        // has left the match.
        store_.Ended(std::exchange(link.match, 0));
    }
    publish_(ClusterKeys::Node(link.node), DumpNote(note));
}

void Coordinator::Closed(RemoteLink& link, const std::string& reason, bool tell_node,
                         bool when_sent) {
    if (tell_node) {
        nlohmann::json note{{"s", link.session}, {"close", reason}};
        if (when_sent) {
            note["when_sent"] = true;
        }
        publish_(ClusterKeys::Node(link.node), DumpNote(note));
    }
    const auto it = links_.find(Key(link.node, link.session));
    // Compares the link itself as well as the key, so that an old link cannot remove a newer one
    // stored under the same key.
    if (it == links_.end() || it->second.get() != &link) {
        return;
    }
    // Erasing the entry drops the table's reference; this one keeps the link valid until the
    // posted call has run.
    std::shared_ptr<RemoteLink> held = it->second;
    closed_.emplace(it->first, std::chrono::steady_clock::now());
    links_.erase(it);
    // Told later, on a clean stack, as a closed session is.
    asio::post(executor_, [this, held, reason, alive = std::weak_ptr(alive_)] {
        // The coordinator may be destroyed before this runs, and then there is no lobby left to
        // tell.
        if (!alive.expired()) {
            lobby_.OnClosed(*held, reason);
        }
    });
}
