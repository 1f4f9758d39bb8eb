/*
 * Turns the link's state and the opponent's alias or absence into the sentences the online screens
 * show.
 */
#include "ui/online_texts.h"

std::string LinkProblem(const LinkStatus& link, bool in_match, LinkStatus::Clock::time_point now) {
    using State = LinkStatus::State;
    const std::string trouble = in_match ? "Connection lost." : "Cannot reach the server.";
    const std::string again = in_match ? " Reconnecting" : " Retrying";
    switch (link.state) {
        case State::Connected:
            return "";
        case State::Idle:
        case State::Connecting:
            // With no failure and no earlier connection this is the first attempt, so it is not
            // yet reported as trouble.
            if (link.failures == 0 && link.connections == 0)
                return "Connecting to the server ...";
            return trouble + again + " ...";
        case State::Waiting:
            return trouble + again + " in " + std::to_string(link.SecondsToRetry(now)) + " s";
        case State::Stopped:
            break;
    }
    // Reached for Stopped, whose text names the trouble without announcing another try.
    return in_match ? "Connection lost" : "Cannot reach the server";
}

std::string OpponentName(const std::string& alias) {
    return alias.empty() ? "Your opponent has no alias" : "Opponent: " + alias;
}

// A countdown that has run past its end reads 0 s, not a negative number.
std::string OpponentAway(int seconds_left) {
    return "Opponent disconnected, waiting " + std::to_string(seconds_left > 0 ? seconds_left : 0) +
           " s";
}
