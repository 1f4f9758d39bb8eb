#pragma once

#include <memory>
#include <string>

#include "server/link.h"

struct Match;

// Where the server has a player; the names are the ones "sync" sends.
enum class PlayerState { Menu, Queue, Game };

inline const char* StateName(PlayerState state) {
    switch (state) {
        case PlayerState::Menu:
            return "Menu";
        case PlayerState::Queue:
            return "Queue";
        case PlayerState::Game:
            return "Game";
    }
    return "Menu";
}

// One identity the server knows. Kept while it is connected, queued or in a match; one that
// holds an alias is kept after that until it expires or is the oldest when room is needed.
struct Player {
    std::string identity;  // the bearer secret: never logged, never sent to anyone else
    std::string tag;       // IdentityTag(identity), for the log
    std::string alias;
    std::shared_ptr<Link> session;  // none while disconnected
    PlayerState state = PlayerState::Menu;
    std::shared_ptr<Match> match;  // set from "matchfound" until the match is over
    int team = -1;                 // in a started match
};
