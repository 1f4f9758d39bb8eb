#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/cluster/redis_connection.h"
#include "server/lobby_store.h"

// The running matches and the aliases in Redis, written by the coordinating process only: every
// write checks
// first that this process still holds the lead, and a move is appended only when the list holds
// exactly the moves before it, so a process that lost the lead (or a store that lost a move)
// can never leave a list the rules would not replay.
class RedisLobbyStore : public LobbyStore {
  public:
    using CommandFn =
        std::function<bool(const std::vector<std::string>&, RedisConnection::ReplyFn)>;
    using LogFn = std::function<void(const std::string&)>;

    // `refused` hears why a write was turned down (the lead was lost, or the moves diverged).
    RedisLobbyStore(CommandFn command, std::string node, LogFn log,
                    std::function<void(const std::string&)> refused);

    void Started(const StoredMatch& match) override;
    void Moved(uint64_t id, size_t before, const std::string& move) override;
    void Ended(uint64_t id) override;
    void Registered(const std::string& identity, const std::string& alias) override;
    void Forgot(const std::string& identity) override;

    // While held, Moved writes nothing: the move was stored by the process that checked it.
    void HoldMoves(bool held) { moves_held_ = held; }
    // Writes `match` whole, moves and all, over whatever the store held of it.
    void Publish(const StoredMatch& match);
    // Every running match and alias the store holds; none when Redis could not be asked.
    void Load(std::function<void(std::optional<StoredLobby>)> done);

  private:
    void Write(const std::string& script, const std::vector<std::string>& keys,
               const std::vector<std::string>& args);

    CommandFn command_;
    std::string node_;
    LogFn log_;
    std::function<void(const std::string&)> refused_;
    bool moves_held_ = false;
    // Replies that come back after the store is gone find this expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
