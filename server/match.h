#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <asio/steady_timer.hpp>

#include "server/match_play.h"

// A pairing of two identities, as the lobby keeps it. Before both accepted it is pending; then
// its play (the board, the moves, the reports) runs on an executor of its own, and the lobby
// keeps the grace periods of its players until the play tells it the match is over.
struct Match {
    Match(uint64_t id_, const asio::any_io_executor& executor)
        : id(id_),
          accept_timer(executor),
          grace_timers{asio::steady_timer(executor), asio::steady_timer(executor)} {}

    uint64_t id;
    std::array<std::string, 2> identities;  // in pairing order; by team once started
    std::array<bool, 2> accepted{false, false};
    std::shared_ptr<MatchPlay> play;  // set when the match starts

    asio::steady_timer accept_timer;
    std::array<asio::steady_timer, 2> grace_timers;  // by team

    bool Started() const { return play != nullptr; }
    // The index (0 or 1) of `identity` in `identities`.
    int Slot(const std::string& identity) const { return identities[0] == identity ? 0 : 1; }
};
