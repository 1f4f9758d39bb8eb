#pragma once

#include <string>

#include "net/link_status.h"

// What the online screens say about the connection and the opponent.

// "" while connected; otherwise why nothing reaches the server and when it is tried again.
// In a match the words are of a connection lost rather than one not made.
std::string LinkProblem(const LinkStatus& link, bool in_match,
                        LinkStatus::Clock::time_point now = LinkStatus::Clock::now());

// "Opponent: Ana", or that the opponent has no alias.
std::string OpponentName(const std::string& alias);

// "Opponent disconnected, waiting 42 s".
std::string OpponentAway(int seconds_left);
