#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>
#include <nlohmann/json_fwd.hpp>

#include "server/cluster/coordinator.h"
#include "server/cluster/local_matches.h"
#include "server/cluster/redis_connection.h"
#include "server/cluster/redis_url.h"
#include "server/courier.h"
#include "server/link.h"
#include "server/map_catalogue.h"
#include "server/server_config.h"
#include "server/server_metrics.h"

// One process of a cluster that shares Redis. Every process relays its connections to the
// coordinator (the one process holding the lead, tafl:leader, a lease renewed every tick) and
// hands them what it sends back; the coordinator runs the lobby. When the coordinator dies its
// lease runs out and another process takes the lead and the running matches with it; every
// process then announces its connections to it again.
//
// Without Redis a process serves nobody: its connections are closed, and it connects again
// every tick. A coordinator keeps its lobby meanwhile (its players are away, their grace
// periods running) and, Redis back, takes the lead again before the others may and writes its
// matches again.
class ClusterNode : public SessionHandler {
  public:
    using LogFn = std::function<void(const std::string&)>;

    // Everything runs on `executor` (one strand).
    ClusterNode(asio::any_io_executor executor, const ServerConfig& config,
                const MapCatalogue::Entry& map, RedisUrl url, LogFn log, ServerMetrics& metrics);
    ~ClusterNode() override;

    void Start();
    // The process is stopping: its connections are closed (their players come back through
    // another process) and the lead, if held, is given up at once.
    void Stop(const std::string& why);

    // The connections of this process.
    const asio::any_io_executor& Executor() const override { return executor_; }
    void Hand(const asio::any_io_executor& to, std::function<void()> work) override {
        courier_.Hand(to, std::move(work));
    }
    void OnMessage(const std::shared_ptr<Link>& link, const Message& message,
                   Clock::time_point arrived) override;
    void OnClosed(Link& link, const std::string& reason) override;

  private:
    struct Local {
        std::weak_ptr<Link> link;
        bool queued = false;  // asked to enter the queue and not yet in a match or out of it
    };

    void Connect();
    void Connected();
    void Lost();
    void Tick();
    void Elect();
    void Lead();
    void StepDown(const std::string& why);
    bool LeaseHeld() const;
    void Publish(const std::string& channel, const nlohmann::json& note);
    void Subscribe(const std::string& channel, std::function<void()> subscribed);
    bool Command(const std::vector<std::string>& args, RedisConnection::ReplyFn done);
    void OnChannel(const std::string& channel, const std::string& payload);
    void FromCoordinator(const nlohmann::json& note);
    // `again`: announced again to a new coordinator, not sent by the client.
    void Forward(const Link& link, const Message& message, bool again = false);
    void AnnounceAll();
    void CloseAll(const std::string& why, bool when_sent = false);

    asio::any_io_executor executor_;
    const ServerConfig& config_;
    const MapCatalogue::Entry& map_;
    RedisUrl url_;
    LogFn log_;
    ServerMetrics& metrics_;
    Courier courier_;
    const std::string node_;  // this process's name in the cluster

    std::unique_ptr<RedisConnection> commands_;
    std::unique_ptr<RedisConnection> subscriber_;
    uint64_t generation_ = 0;  // of the connection pair: a lost one's late news is ignored
    int ready_ = 0;            // connections of the pair that are ready
    bool connected_ = false;
    bool connecting_ = false;
    bool was_down_ = false;  // logged once per outage
    bool leading_ = false;
    bool stopping_ = false;
    uint64_t leads_ = 0;  // times the lead was taken or given up: a late answer is ignored
    int free_ticks_ = 0;  // ticks in a row the lead was seen free
    std::chrono::steady_clock::time_point renewed_;  // the lease's last renewal
    std::unique_ptr<Coordinator> coordinator_;
    std::unordered_map<uint64_t, Local> locals_;  // by session id
    LocalMatches matches_;                        // of the connections here
    asio::steady_timer tick_;
};
