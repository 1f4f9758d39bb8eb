/*
 * Links this process's connections to the cluster through a pair of Redis connections, and runs
 * the coordinator while this process leads. Client messages go to LocalMatches first, and those it
 * does not take are published to the lobby channel; answers come back on this process's own
 * channel through OnChannel and FromCoordinator. Tick drives the rest: it reconnects after an
 * outage, sends a sign of life and runs the election. Callbacks can outlive the state they were
 * made for, so generation_ guards the connection pair and leads_ guards each spell of leading.
 */
#include "server/cluster/cluster_node.h"

#include <cstdio>
#include <random>

#include <asio/post.hpp>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "net/protocol_actions.h"
#include "server/cluster/cluster_keys.h"
#include "server/cluster/cluster_note.h"

namespace {

constexpr int kLeaseTicks = 4;   // the lead lapses after this many ticks without renewal
constexpr int kSilentTicks = 6;  // a process not heard from this long counts as dead

// KEYS: leader. ARGV: node, lease in ms, take (1: take a free lead). 1: held by this node (the
// lease renewed), 0: free (and not taken), -1: held by another.
constexpr const char* kElect = R"(
local holder = redis.call('GET', KEYS[1])
if holder == ARGV[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) return 1 end
if holder then return -1 end
if ARGV[3] == '1' then redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1 end
return 0
)";

// KEYS: leader. ARGV: node.
constexpr const char* kResign = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end
return 1
)";

// The pid alone could repeat on another machine or after a restart, so 32 random bits are added:
// pid 4711 might give "4711-0badcafe".
std::string NodeName() {
    std::random_device entropy;
    char name[32];
    std::snprintf(name, sizeof name, "%d-%08x", int(getpid()), unsigned(entropy()));
    return name;
}

}  // namespace

ClusterNode::ClusterNode(asio::any_io_executor executor, const ServerConfig& config,
                         const MapCatalogue::Entry& map, RedisUrl url, LogFn log,
                         ServerMetrics& metrics)
    : executor_(executor),
      config_(config),
      map_(map),
      url_(std::move(url)),
      log_(std::move(log)),
      metrics_(metrics),
      courier_(executor),
      node_(NodeName()),
      matches_(
          map, node_,
          [this](const std::vector<std::string>& args, RedisConnection::ReplyFn done) {
              return Command(args, std::move(done));
          },
          [this](const std::string& channel, std::function<void()> subscribed) {
              Subscribe(channel, std::move(subscribed));
          },
          [this](const std::string& channel) {
              // Matches can be let go after Lost has dropped the subscriber, so there may be no
              // connection to unsubscribe on.
              if (subscriber_) {
                  subscriber_->Unsubscribe(channel);
              }
          },
          [this](const Link& link, const Message& message) { Forward(link, message); }, log_,
          metrics),
      tick_(executor) {}

ClusterNode::~ClusterNode() {
    coordinator_.reset();  // before the connections its replies would reach
}

void ClusterNode::Start() {
    log_("cluster process " + node_ + ", Redis at " + url_.Redacted());
    Connect();
    Tick();
}

void ClusterNode::Connect() {
    connecting_ = true;
    ready_ = 0;
    // Captured by the callbacks below, so that a result from an earlier pair is told apart from
    // this one's.
    const uint64_t generation = ++generation_;
    commands_ = std::make_unique<RedisConnection>(executor_, url_);
    // Subscriptions get a connection of their own, because a Redis connection in subscriber mode
    // does not accept ordinary commands.
    subscriber_ = std::make_unique<RedisConnection>(executor_, url_);
    for (RedisConnection* connection : {commands_.get(), subscriber_.get()}) {
        connection->Connect(
            [this, generation, connection](bool ok) {
                // The first failure clears connecting_, so the other connection's result is
                // ignored and one attempt logs at most one error. The next Tick then starts a
                // fresh pair.
                if (generation != generation_ || !connecting_) {
                    return;
                }
                if (!ok) {
                    if (!was_down_) {
                        log_("cannot reach Redis: " + connection->Error());
                    }
                    was_down_ = true;
                    connecting_ = false;
                    return;
                }
                // Commands and subscriptions are both needed, so the process counts as connected
                // only when the second of the two reports ready.
                if (++ready_ == 2) {
                    Connected();
                }
            },
            [this, generation] {
                if (generation == generation_) {
                    Lost();
                }
            });
    }
}

void ClusterNode::Connected() {
    connecting_ = false;
    connected_ = true;
    was_down_ = false;
    // Sightings of a free lead from before the outage must not count: a coordinator that outlived
    // it should get its chance to take the lead back first.
    free_ticks_ = 0;
    log_("connected to Redis");
    Subscribe(ClusterKeys::Node(node_), {});
    Subscribe(ClusterKeys::kNodes, {});
    Elect();
}

// Redis is gone: nobody can be served until it is back.
void ClusterNode::Lost() {
    const std::string why = "lost the connection to Redis";
    log_(why + ": " + (commands_ && !commands_->Error().empty() ? commands_->Error() : "closed"));
    // Raised before the connections are dropped, so that further callbacks from this pair no
    // longer match and Lost runs once per pair.
    ++generation_;
    connected_ = connecting_ = leading_ = false;
    was_down_ = true;
    commands_.reset();
    subscriber_.reset();
    matches_.Clear();
    CloseAll(why);
    // The coordinator is kept on purpose, with its links dropped: its being there makes Elect ask
    // for a free lead at once and Lead write the matches back.
    if (coordinator_) {
        coordinator_->DropAllLinks(why);
    }
}

void ClusterNode::Stop(const std::string& why) {
    stopping_ = true;
    // Makes the pending wait finish with an error, so Tick returns without setting the timer
    // again.
    tick_.cancel();
    CloseAll(why, true);
    if (leading_) {
        log_("giving up the lead");
        // Sent before StepDown and while the connection is still up. The script deletes the key
        // only if it still names this process, so a lead that has passed to another is left alone.
        Command({"EVAL", kResign, "1", ClusterKeys::kLeader, node_}, {});
        StepDown(why);
    }
}

void ClusterNode::Tick() {
    tick_.expires_after(config_.cluster_tick);
    tick_.async_wait([this](asio::error_code ec) {
        if (ec) {
            return;
        }
        // An attempt still under way is left to finish; starting another would replace both its
        // connections.
        if (!connected_ && !connecting_) {
            Connect();
        } else if (connected_) {
            Publish(ClusterKeys::kLobby, {{"n", node_}, {"k", "alive"}});
            Elect();
            if (coordinator_ && leading_) {
                coordinator_->DropSilentNodes(kSilentTicks * config_.cluster_tick);
            }
        }
        Tick();
    });
}

// The lead is renewed by its holder; a free one is taken only after it was seen free a tick
// before, so that a coordinator that kept its matches through a Redis restart takes it back
// first.
void ClusterNode::Elect() {
    // With no coordinator here, a first answer of 0 raises free_ticks_ to 1 and the next tick asks
    // with take "1". A process that still has its coordinator asks with "1" straight away, one
    // tick ahead of the others.
    const bool take = coordinator_ != nullptr || free_ticks_ > 0;
    // Redis reads this as milliseconds (PX): with a tick of 1000 ms the lease is 4000 ms.
    const auto lease = std::to_string((kLeaseTicks * config_.cluster_tick).count());
    Command({"EVAL", kElect, "1", ClusterKeys::kLeader, node_, lease, take ? "1" : "0"},
            [this](const std::optional<RedisValue>& reply) {
                if (!reply || reply->kind != RedisValue::Kind::Integer) {
                    return;
                }
                free_ticks_ = reply->integer == 0 ? free_ticks_ + 1 : 0;
                if (reply->integer == 1) {
                    // The time of the reply, which is later than the moment Redis set the expiry;
                    // the tick of margin in LeaseHeld allows for that delay.
                    renewed_ = std::chrono::steady_clock::now();
                }
                if (reply->integer == 1 && !leading_) {
                    Lead();
                } else if (reply->integer == -1 && coordinator_) {
                    // Only a reply naming another holder ends the coordinator. A 0 leaves it in
                    // place, since the next request can still take the free lead.
                    StepDown("another process holds the lead");
                }
            });
}

void ClusterNode::Lead() {
    leading_ = true;
    const bool again = coordinator_ != nullptr;
    if (again) {
        log_("leading the cluster again; writing the running matches back");
        coordinator_->Republish();
    } else {
        log_("leading the cluster");
        coordinator_ = std::make_unique<Coordinator>(
            executor_, config_, map_, node_,
            [this](const std::vector<std::string>& args, RedisConnection::ReplyFn done) {
                return Command(args, std::move(done));
            },
            [this](const std::string& channel, const std::string& payload) {
                if (commands_) {
                    commands_->Command({"PUBLISH", channel, payload});
                }
            },
            log_, metrics_,
            [this](const std::string& why) {
                if (why == "not the coordinator") {
                    // Posted rather than called, because StepDown destroys the coordinator whose
                    // store is making this call.
                    asio::post(executor_, [this, why] { StepDown(why); });
                }
            });
    }
    // Heard before the matches are read, so that a move stored meanwhile is either in what is
    // read or heard after it. A lobby that could not be read is not led from scratch: the next
    // tick tries again.
    Subscribe(ClusterKeys::kLobby, [this, again, lead = ++leads_] {
        if (lead != leads_ || !coordinator_) {
            return;  // stepped down meanwhile
        }
        if (again) {
            // Sent only once the lobby channel is subscribed: the other processes answer by
            // announcing their connections there, and anything published earlier would be lost.
            Publish(ClusterKeys::kNodes, {{"lead", node_}});
            return;
        }
        coordinator_->TakeOver([this, lead](bool read) {
            if (lead != leads_) {
                return;
            }
            if (read) {
                Publish(ClusterKeys::kNodes, {{"lead", node_}});
            } else {
                // Posted because this callback runs inside the coordinator's TakeOver, and
                // StepDown destroys that coordinator.
                asio::post(executor_,
                           [this] { StepDown("the running matches could not be read"); });
            }
        });
    });
}

void ClusterNode::StepDown(const std::string& why) {
    if (!coordinator_) {
        return;
    }
    log_("no longer leading the cluster: " + why);
    leading_ = false;
    // Turns away the subscribe and TakeOver callbacks still on their way for this spell.
    ++leads_;
    coordinator_.reset();
    if (subscriber_) {
        subscriber_->Unsubscribe(ClusterKeys::kLobby);
    }
}

// A lease that may have lapsed (renewals stuck behind a slow Redis) is not acted on: another
// process may hold the lead by now.
bool ClusterNode::LeaseHeld() const {
    // Three ticks of a four-tick lease: with a tick of 1000 ms, a renewal is relied on for less
    // than 3000 ms although the key lasts 4000 ms.
    const auto margin = (kLeaseTicks - 1) * config_.cluster_tick;
    return leading_ && std::chrono::steady_clock::now() - renewed_ < margin;
}

void ClusterNode::Subscribe(const std::string& channel, std::function<void()> subscribed) {
    if (subscriber_) {
        subscriber_->Subscribe(
            channel,
            [this](const std::string& from, const std::string& payload) {
                OnChannel(from, payload);
            },
            std::move(subscribed));
    }
}

void ClusterNode::Publish(const std::string& channel, const nlohmann::json& note) {
    Command({"PUBLISH", channel, DumpNote(note)}, {});
}

bool ClusterNode::Command(const std::vector<std::string>& args, RedisConnection::ReplyFn done) {
    // Returns false without calling `done` when there is no connection, so a caller that waits for
    // the reply must check the result.
    return connected_ && commands_ && commands_->Command(args, std::move(done));
}

void ClusterNode::OnChannel(const std::string& channel, const std::string& payload) {
    // Checked first because stored moves go to LocalMatches as they are; the other channels carry
    // JSON objects.
    if (const std::optional<uint64_t> match = ClusterKeys::PlayedMatch(channel)) {
        matches_.OnPlayed(*match, payload);
        return;
    }
    nlohmann::json note;
    try {
        note = nlohmann::json::parse(payload);
    } catch (const nlohmann::json::exception&) {
        log_("ignored a note that is not JSON on " + channel);
        return;
    }
    if (!note.is_object()) {
        return;
    }
    try {
        if (channel == ClusterKeys::kLobby) {
            // Notes that arrive while the lease is in doubt are dropped, not kept for later.
            if (coordinator_ && LeaseHeld()) {
                coordinator_->Take(note);
            }
        } else if (channel == ClusterKeys::kNodes) {
            // The content of the note is not looked at: a note on this channel makes the process
            // announce its connections again.
            AnnounceAll();
        } else {
            FromCoordinator(note);
        }
    } catch (const nlohmann::json::exception& e) {
        log_(std::string("ignored a malformed note on ") + channel + ": " + e.what());
    }
}

// What the coordinator sends one of this process's connections.
void ClusterNode::FromCoordinator(const nlohmann::json& note) {
    const auto it = locals_.find(note.value("s", uint64_t(0)));
    if (it == locals_.end()) {
        return;
    }
    // The table does not keep a connection alive, so a link may be gone before its OnClosed has
    // removed the entry.
    const std::shared_ptr<Link> link = it->second.link.lock();
    if (!link) {
        return;
    }
    if (note.contains("close")) {
        if (note.value("when_sent", false)) {
            link->CloseWhenSent(note.value("close", ""));
        } else {
            link->Close(note.value("close", ""));
        }
        return;
    }
    const Message message{note.value("act", ""), note.value("val", "")};
    // Being given a team or seeing the match end settles the wait, so AnnounceAll must not put the
    // player back in the queue under a new coordinator.
    if (message.action == Actions::kTeam || message.action == Actions::kMatchEnd) {
        it->second.queued = false;
    }
    std::optional<uint64_t> match;
    if (note.contains("m")) {
        match = note.at("m").get<uint64_t>();
    }
    // Without "m" the message belongs to no running match, and -1 stands for no team.
    matches_.FromCoordinator(link, message, match, note.value("t", -1));
}

void ClusterNode::OnMessage(const std::shared_ptr<Link>& link, const Message& message,
                            Clock::time_point arrived) {
    if (!connected_ || stopping_) {
        link->Close("the cluster cannot be reached (no Redis)");
        return;
    }
    if (link->identity.empty()) {
        if (message.action != Actions::kConnect) {
            link->Close("first frame is not connect");
            return;
        }
        // Set before anything is forwarded, because AnnounceAll skips links without an identity.
        // Later frames go past this block, even a second connect.
        link->identity = message.value;  // the coordinator judges it and closes a bad one
        link->Announce();
    }
    // Creates the entry on a connection's first accepted frame; until then FromCoordinator cannot
    // find the session.
    Local& local = locals_[link->Id()];
    local.link = link;
    if (message.action == Actions::kEnterQueue) {
        local.queued = true;
    } else if (message.action == Actions::kLeaveQueue) {
        local.queued = false;
    }
    // The lobby has no use for a client's map; its bytes need not cross Redis.
    const Message sent = message.action == Actions::kMap ? Message{Actions::kMap, ""} : message;
    // Take returns true when the match here has dealt with the message; otherwise it is the
    // lobby's to handle.
    if (!matches_.Take(link, sent, arrived)) {
        Forward(*link, sent);
    }
}

void ClusterNode::OnClosed(Link& link, const std::string& reason) {
    locals_.erase(link.Id());
    matches_.Closed(link.Id());
    // Without Redis nothing can be told; the coordinator learns of the loss when this process has
    // been silent too long.
    if (connected_) {
        Publish(ClusterKeys::kLobby,
                {{"n", node_}, {"s", link.Id()}, {"k", "closed"}, {"why", reason}});
    }
}

void ClusterNode::Forward(const Link& link, const Message& message, bool again) {
    nlohmann::json note{{"n", node_},          {"s", link.Id()},        {"p", link.Peer()},
                        {"a", link.Address()}, {"act", message.action}, {"val", message.value}};
    // Lets the coordinator tell a repeated announcement from a connect the client sent, so that a
    // link it knows already is not connected twice.
    if (again) {
        note["again"] = true;
    }
    Publish(ClusterKeys::kLobby, note);
}

// A new coordinator knows no connection: each announces itself again, and a player who had
// asked for a match asks again.
void ClusterNode::AnnounceAll() {
    for (const auto& [id, local] : locals_) {
        const std::shared_ptr<Link> link = local.link.lock();
        if (!link || link->identity.empty()) {
            continue;
        }
        // The connect has to go first: the coordinator opens a link on it and would ignore an
        // enter-queue from a session it does not know.
        Forward(*link, {Actions::kConnect, link->identity}, true);
        if (local.queued) {
            Forward(*link, {Actions::kEnterQueue, ""}, true);
        }
    }
}

void ClusterNode::CloseAll(const std::string& why, bool when_sent) {
    // Collected before closing, because OnClosed erases from locals_ and would upset a loop over
    // it if a close led straight there.
    std::vector<std::shared_ptr<Link>> open;
    for (const auto& [id, local] : locals_) {
        if (std::shared_ptr<Link> link = local.link.lock()) {
            open.push_back(link);
        }
    }
    for (const std::shared_ptr<Link>& link : open) {
        if (when_sent) {
            link->CloseWhenSent(why);
        } else {
            link->Close(why);
        }
    }
}
