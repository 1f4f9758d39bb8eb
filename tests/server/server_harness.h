#pragma once

#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "rules/rules_match.h"
#include "server/tafl_server.h"
#include "tests/net/raw_peer.h"

// The real server, in-process on its own thread, on a free loopback port, with short timers.
class ServerTest : public testing::Test {
  protected:
    static ServerConfig FastConfig();
    void StartServer(ServerConfig config = FastConfig());
    void TearDown() override;

    // A connection that has announced `identity`.
    RawPeer Join(const std::string& identity);

  public:
    struct Pair {
        RawPeer attacker;
        RawPeer defender;
        std::string attacker_id;
        std::string defender_id;
        // The alias each side was told its opponent has.
        std::string attacker_heard;
        std::string defender_heard;
    };

  protected:
    // Two players (with these aliases, when not empty) queued, matched, accepted; teams, map
    // and the opponent notices read (the defender's "waitmove" too).
    Pair StartMatch(const std::string& id_a, const std::string& id_b,
                    const std::string& alias_a = "", const std::string& alias_b = "");

    bool LogHas(const std::string& fragment, RawPeer::Millis wait = RawPeer::Millis(2000));
    std::vector<std::string> LogLines();

    std::unique_ptr<TaflServer> server_;
    ServerConfig config_;
    uint16_t port_ = 0;

  private:
    std::mutex log_lock_;
    std::vector<std::string> log_;
    std::thread thread_;
};

// The test's own referee of the match the server plays, on the same map with the same fixtures.
class Mirror {
  public:
    explicit Mirror(const std::string& map_file = "brandubh.json");
    RulesMatch& Match() { return *match_; }
    // A legal move for the side on turn, drawn at random.
    Tafl::Move AnyLegalMove(std::mt19937& rng);
    // A move of the side on turn that the rules refuse (a blocked or sideways path).
    Tafl::Move AnIllegalMove();
    std::string BoardText() const;
    void Play(const Tafl::Move& move);

  private:
    std::unique_ptr<RulesMatch> match_;
};

Message MoveMessage(const Tafl::Move& move);
