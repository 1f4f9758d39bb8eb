#pragma once

#include <string>

#include "engine/core/event.h"
#include "match/win_reason.h"
#include "net/link_status.h"
#include "rules/move.h"

// What the online session knows of its connection and opponent, for the screens to word.
struct OnlineStatus {
    LinkStatus link;
    bool in_match = false;       // an online match is on the board
    bool awaiting_sync = false;  // back in a match: the server's board is on its way
    bool opponent_told = false;
    std::string opponent_alias;  // empty: none registered
    bool opponent_away = false;
    int opponent_seconds_left = 0;  // while away: until the server stops waiting
};

// What the match controller reports, in the order it happens. The board presentation, the
// screens and the sound subscribe (keeping the engine::Connection as long as they live) and
// answer with the controller's operations; the controller knows none of them.
struct MatchEvents {
    // The board model of a new match is set: its visuals and camera come.
    engine::Event<> board_laid;
    // Back to the menu: the board's visuals go and its camera stops.
    engine::Event<> board_removed;
    // Who plays which side against the computer is being rolled for.
    engine::Event<> dice_rolling;
    // The board changed other than by a move (undo, redo, a match continued): the selection
    // goes, the board is laid again and the pieces of `team` are marked.
    engine::Event<int> board_relaid;
    // The first turn began: the pieces of `team` are marked.
    engine::Event<int> side_marked;
    // `team` is on turn (not said for the first two turns of a match against the computer).
    engine::Event<int> turn_announced;
    // The side on turn played the same move a second time.
    engine::Event<int> repetition_warned;
    // The match is decided; `winner` is a team.
    engine::Event<int, WinReason> decided;
    // A match is on: its screen replaces the menu.
    engine::Event<> match_shown;
    // A computer's or remote player's move, to be played on the board the way a tap would.
    engine::Event<const Tafl::Move&> move_to_replay;
    // The strong engine's suggestion for the side on turn, asked for by the player.
    engine::Event<const Tafl::Move&> hint_found;
    // The hint shown, or being thought of, no longer holds: the position changed or the match went.
    engine::Event<> hint_dropped;

    // The set-up screen for the chosen kind of match.
    engine::Event<> setup_wanted;
    // The first start: the rules are offered.
    engine::Event<> rules_offered;
    // A new identity: an alias is asked for.
    engine::Event<> alias_wanted;
    // The server's answer to an alias.
    engine::Event<const std::string&, bool> alias_answered;
    // Waiting for the server (the queue); `text` says for what.
    engine::Event<const std::string&> waiting;
    // The wait ended without a match.
    engine::Event<> waiting_cancelled;
    // The online match was left without a result: the menu comes back.
    engine::Event<> match_left;
    // A message for the player.
    engine::Event<const std::string&> notice;
    // Every poll of the online session.
    engine::Event<const OnlineStatus&> online_status;
};
