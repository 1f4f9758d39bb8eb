/*
 * Keeps a list ordered by time and a map from identity to list position, changed together so that
 * removal needs no search.
 */
#include "server/idle_players.h"

void IdlePlayers::Add(const std::string& identity, Clock::time_point seen) {
    // An identity added twice moves to the back instead of appearing twice.
    Remove(identity);
    order_.push_back({identity, seen});
    where_[identity] = std::prev(order_.end());
}

void IdlePlayers::Remove(const std::string& identity) {
    if (const auto it = where_.find(identity); it != where_.end()) {
        order_.erase(it->second);
        where_.erase(it);
    }
}

std::optional<std::string> IdlePlayers::Oldest() const {
    if (order_.empty()) {
        return std::nullopt;
    }
    return order_.front().identity;
}

std::vector<std::string> IdlePlayers::TakeSeenBefore(Clock::time_point cutoff) {
    std::vector<std::string> out;
    while (!order_.empty() && order_.front().seen < cutoff) {
        // The map entry goes first, while the string is still intact to look it up.
        where_.erase(order_.front().identity);
        out.push_back(std::move(order_.front().identity));
        order_.pop_front();
    }
    return out;
}
