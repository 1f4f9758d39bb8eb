#include "server/cluster/coordinator.h"

#include <asio/post.hpp>
#include <nlohmann/json.hpp>

#include "net/protocol_actions.h"
#include "server/cluster/cluster_keys.h"

namespace {

// Long enough for any note a closed connection's process sent before it heard of the close.
constexpr auto kClosedKept = std::chrono::seconds(30);

std::string Dump(const nlohmann::json& note) {
    return note.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void RemoteLink::Send(const Message& message, Clock::time_point) {
    if (open_) {
        owner_.SendTo(*this, message);
    }
}

void RemoteLink::CloseWhenSent(const std::string& reason) {
    if (open_) {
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
            if (!lobby_.Restore(match)) {
                store_.Ended(match.id);  // cannot be played on: no process could replay it
            }
        }
        done(true);
    });
}

void Coordinator::Republish() {
    for (const auto& [identity, alias] : lobby_.Aliases()) {
        store_.Registered(identity, alias);
    }
    for (const StoredMatch& match : lobby_.Running()) {
        store_.Publish(match);
    }
}

std::string Coordinator::Key(const std::string& node, uint64_t session) {
    return node + "/" + std::to_string(session);
}

void Coordinator::Take(const nlohmann::json& note) {
    const std::string node = note.value("n", "");
    const std::string kind = note.value("k", "");
    nodes_seen_[node] = std::chrono::steady_clock::now();
    if (kind == "alive") {
        return;
    }
    const uint64_t session = note.value("s", uint64_t(0));
    const std::string key = Key(node, session);
    auto it = links_.find(key);
    if (kind == "closed") {
        if (it != links_.end()) {
            it->second->Gone(note.value("why", ""));
        }
        return;
    }
    const Message message{note.value("act", ""), note.value("val", "")};
    if (it == links_.end()) {
        // Only a connect (or a connection announcing itself again to a new coordinator) opens a
        // link; anything else is a closed link's last words.
        if (message.action != Actions::kConnect || closed_.count(key) != 0) {
            return;
        }
        auto link = std::make_shared<RemoteLink>(*this, node, session, next_link_id_++,
                                                 note.value("p", "?"), note.value("a", "?"));
        it = links_.emplace(key, link).first;
    } else if (message.action == Actions::kConnect && note.value("again", false)) {
        return;  // announced again after a change of coordinator: known already
    }
    if (const std::shared_ptr<RemoteLink> link = it->second; link->Open()) {
        lobby_.OnMessage(link, message, std::chrono::steady_clock::now());
    }
}

void Coordinator::DropAllLinks(const std::string& why) {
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
            const std::shared_ptr<RemoteLink> link = (it++)->second;
            if (link->node == node->first) {
                link->Gone("its process went silent");
            }
        }
        node = nodes_seen_.erase(node);
    }
}

void Coordinator::SendTo(const RemoteLink& link, const Message& message) {
    const nlohmann::json note{{"s", link.session}, {"act", message.action}, {"val", message.value}};
    publish_(ClusterKeys::Node(link.node), Dump(note));
}

void Coordinator::Closed(RemoteLink& link, const std::string& reason, bool tell_node,
                         bool when_sent) {
    if (tell_node) {
        nlohmann::json note{{"s", link.session}, {"close", reason}};
        if (when_sent) {
            note["when_sent"] = true;
        }
        publish_(ClusterKeys::Node(link.node), Dump(note));
    }
    const auto it = links_.find(Key(link.node, link.session));
    if (it == links_.end() || it->second.get() != &link) {
        return;
    }
    std::shared_ptr<RemoteLink> held = it->second;
    closed_.emplace(it->first, std::chrono::steady_clock::now());
    links_.erase(it);
    // Told later, on a clean stack, as a closed session is.
    asio::post(executor_, [this, held, reason, alive = std::weak_ptr(alive_)] {
        if (!alive.expired()) {
            lobby_.OnClosed(*held, reason);
        }
    });
}
