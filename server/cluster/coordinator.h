#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <nlohmann/json_fwd.hpp>

#include "server/cluster/redis_lobby_store.h"
#include "server/cluster/remote_link.h"
#include "server/lobby.h"

// The lobby of a whole cluster, run by whichever process holds the lead. Every process relays
// its connections' messages here through Redis (channel tafl:lobby); what the lobby sends goes
// back to the process holding the connection. Running matches are written to Redis as they go,
// so that the next coordinator takes them over should this process die.
class Coordinator {
  public:
    using LogFn = std::function<void(const std::string&)>;
    using PublishFn = std::function<void(const std::string& channel, const std::string& payload)>;

    Coordinator(asio::any_io_executor executor, const ServerConfig& config,
                const MapCatalogue::Entry& map, std::string node,
                RedisLobbyStore::CommandFn command, PublishFn publish, LogFn log,
                ServerMetrics& metrics, std::function<void(const std::string&)> lost_lead);
    ~Coordinator();

    // Takes over the aliases and matches the store holds; `done(true)` when they are in play
    // here, `done(false)` when the store could not be read. Notes taken before that wait for it,
    // so the channel can be heard before the store is read and no stored move falls between.
    void TakeOver(std::function<void(bool)> done);
    // Writes every alias and running match again (after Redis came back empty, say).
    void Republish();
    // One note from a process: a connection's message, its close, or the process's heartbeat.
    // A "makemove" marked "stored" was checked by that process and stored already: the lobby
    // plays it for its own bookkeeping, neither relaying nor storing it again.
    void Take(const nlohmann::json& note);
    // Every connection is lost (Redis is): their players are away, as on a closed connection.
    void DropAllLinks(const std::string& why);
    // Processes not heard from for `silence` are taken as dead, their connections as closed.
    // Called every tick.
    void DropSilentNodes(std::chrono::steady_clock::duration silence);

    // For RemoteLink. Moves are never relayed from here: the process that stored one publishes
    // it on the match's channel. "team" and a running match's "sync" name the match, so that
    // the player's process checks the player's moves itself.
    void SendTo(RemoteLink& link, const Message& message);
    // `tell_node`: the process holding the connection is to close it (once what it was sent is
    // written, with `when_sent`).
    void Closed(RemoteLink& link, const std::string& reason, bool tell_node,
                bool when_sent = false);

  private:
    static std::string Key(const std::string& node, uint64_t session);
    std::shared_ptr<RemoteLink> LinkFor(const std::string& key, const nlohmann::json& note,
                                        const Message& message, bool stored);
    void PlayStored(const std::shared_ptr<RemoteLink>& link, const Message& move, uint64_t id,
                    size_t index);

    asio::any_io_executor executor_;
    PublishFn publish_;
    LogFn log_;
    RedisLobbyStore store_;
    Lobby lobby_;
    std::unordered_map<std::string, std::shared_ptr<RemoteLink>> links_;  // by node/session
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> nodes_seen_;
    // Links closed lately, by node/session, so that a late note cannot open one again.
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> closed_;
    uint64_t next_link_id_ = 1;
    bool ready_ = false;                 // the store's lobby is in play here
    std::vector<nlohmann::json> early_;  // notes taken before that
    bool playing_stored_ = false;        // a stored move is being played: nothing is relayed
    // Closes told to the lobby later find this expired once the coordinator is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
