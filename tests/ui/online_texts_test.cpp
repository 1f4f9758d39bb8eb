/*
 * Checks the wording shown for the server connection and for the opponent. A table pairs each link
 * status with the text LinkProblem must return, and the current time is passed in, so no case
 * waits on a real clock.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/online_texts.h"

namespace {

using namespace std::chrono_literals;
using State = LinkStatus::State;

struct LinkCase {
    const char* name;
    LinkStatus link;
    bool in_match;
    const char* said;
};

// The next attempt lies retry_in after a fixed moment, one hour past the clock's zero. The test
// passes that same moment as now, so the time left is exactly retry_in.
LinkStatus Link(State state, int failures, uint64_t connections,
                LinkStatus::Clock::duration retry_in = {}) {
    LinkStatus link;
    link.state = state;
    link.failures = failures;
    link.connections = connections;
    link.next_attempt = LinkStatus::Clock::time_point{} + 1h + retry_in;
    return link;
}

TEST(OnlineTexts, WhatTheScreensSayOfTheConnection) {
    // Failures separate the first attempt from a retry, both in state Connecting. The time left is
    // rounded up: 300 ms reads as 1 s, so a wait still running does not read as 0 s.
    const std::vector<LinkCase> cases = {
        {"connected", Link(State::Connected, 0, 1), false, ""},
        {"connected, in a match", Link(State::Connected, 0, 3), true, ""},
        {"the first attempt", Link(State::Connecting, 0, 0), false, "Connecting to the server ..."},
        {"refused, next in 4 s", Link(State::Waiting, 3, 0, 4s), false,
         "Cannot reach the server. Retrying in 4 s"},
        {"part of a second is a whole one", Link(State::Waiting, 1, 0, 300ms), false,
         "Cannot reach the server. Retrying in 1 s"},
        {"trying again", Link(State::Connecting, 2, 0), false,
         "Cannot reach the server. Retrying ..."},
        {"lost in a match", Link(State::Waiting, 1, 1, 1s), true,
         "Connection lost. Reconnecting in 1 s"},
        {"reconnecting in a match", Link(State::Connecting, 1, 1), true,
         "Connection lost. Reconnecting ..."},
        {"an address that never works", Link(State::Stopped, 0, 0), false,
         "Cannot reach the server"},
    };
    const LinkStatus::Clock::time_point now = LinkStatus::Clock::time_point{} + 1h;
    for (const LinkCase& c : cases) {
        EXPECT_EQ(LinkProblem(c.link, c.in_match, now), c.said) << c.name;
    }
}

TEST(OnlineTexts, TheOpponentsLabel) {
    EXPECT_EQ(OpponentName("Þórunn"), "Opponent: Þórunn");
    // An empty alias gets a sentence of its own instead of a label with nothing after it.
    EXPECT_EQ(OpponentName(""), "Your opponent has no alias");
    EXPECT_EQ(OpponentAway(42), "Opponent disconnected, waiting 42 s");
    EXPECT_EQ(OpponentAway(-2), "Opponent disconnected, waiting 0 s") << "never below zero";
}

}  // namespace
