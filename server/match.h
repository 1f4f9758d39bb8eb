#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <asio/steady_timer.hpp>

#include "rules/rules_match.h"

// A pairing of two identities. Before both accepted it is pending (no referee); then the
// server's own board, played through RulesMatch with every rule of a match, is the authority.
struct Player;

struct Match {
    Match(uint64_t id_, const asio::any_io_executor& executor)
        : id(id_),
          accept_timer(executor),
          report_timer(executor),
          grace_timers{asio::steady_timer(executor), asio::steady_timer(executor)} {}

    uint64_t id;
    std::array<std::string, 2> identities;  // in pairing order; by team once started
    std::array<bool, 2> accepted{false, false};
    std::unique_ptr<RulesMatch> referee;  // set when the match starts
    // By team once started, for the relay's sake: a player in a match is never forgotten.
    std::array<Player*, 2> players{nullptr, nullptr};

    // A result decided outside the board: resignation or a player who stayed away.
    int forced_winner = -1;
    std::string forced_reason;
    std::array<std::optional<std::string>, 2> reports;  // each team's "matchend" value
    long moves = 0;
    std::vector<std::string> played;  // each move as "makemove" carries it

    asio::steady_timer accept_timer;
    asio::steady_timer report_timer;
    std::array<asio::steady_timer, 2> grace_timers;  // by team

    bool Started() const { return referee != nullptr; }
    bool Decided() const { return forced_winner != -1 || (referee && !referee->Active()); }
    int Winner() const { return forced_winner != -1 ? forced_winner : referee->Winner(); }
    std::string Reason() const {
        return forced_winner != -1 ? forced_reason : referee->EndReason();
    }
    // The index (0 or 1) of `identity` in `identities`.
    int Slot(const std::string& identity) const { return identities[0] == identity ? 0 : 1; }
};
