#include <chrono>

#include "boards/serialize.h"
#include "net/decode_error.h"
#include "net/move_json.h"
#include "net/protocol_actions.h"
#include "net/sync_info.h"
#include "rules/board_fixtures.h"
#include "server/lobby.h"

namespace {

int Other(int team) {
    return 1 - team;
}

std::string Result(int team, int winner) {
    return team == winner ? Actions::kWin : Actions::kDefeat;
}

// The whole seconds a grace timer has left, rounded up: the value of "opponentgone".
std::string SecondsLeft(const asio::steady_timer& timer) {
    const auto left = timer.expiry() - asio::steady_timer::clock_type::now();
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    return std::to_string(seconds > 0 ? seconds : 0);
}

}  // namespace

// Step 1. Pairing: the two oldest queued players get "matchfound" and must both accept.
void Lobby::PairQueued() {
    while (queue_.size() >= 2) {
        auto match = std::make_shared<Match>(next_match_id_++, executor_);
        for (std::string& identity : match->identities) {
            identity = queue_.front();
            queue_.pop_front();
            Gauges();
            Player& player = *Find(identity);
            player.match = match;
            player.session->Send({Actions::kMatchFound, ""});
        }
        matches_.emplace(match->id, match);
        Gauges();
        match->accept_timer.expires_after(config_.accept_wait);
        match->accept_timer.async_wait([this, weak = std::weak_ptr(match)](asio::error_code ec) {
            if (auto m = weak.lock(); !ec && m) {
                CancelPending(m, "", "not accepted in time");
            }
        });
    }
}

// A pending match falls apart: `leaver` (or, on a timeout, whoever did not accept) goes back to
// the menu, the other goes back to the head of the queue.
void Lobby::CancelPending(std::shared_ptr<Match> match, std::string leaver,
                          const std::string& reason) {
    match->accept_timer.cancel();
    matches_.erase(match->id);
    Gauges();
    Log("match " + std::to_string(match->id) + " cancelled before it began: " + reason);
    for (size_t slot = 2; slot-- > 0;) {
        Player* player = Find(match->identities[slot]);
        if (player == nullptr) {
            continue;
        }
        player->match.reset();
        const bool out = leaver.empty() ? !match->accepted[slot] : player->identity == leaver;
        if (out || !player->session) {
            player->state = PlayerState::Menu;
            ForgetIfIdle(player->identity);
        } else {
            queue_.push_front(player->identity);
            Gauges();
        }
    }
    PairQueued();
}

void Lobby::HandleAccept(Player& player, const std::string& value) {
    const std::shared_ptr<Match> match = player.match;
    if (value != Actions::kConfirmed || !match || match->Started()) {
        return;
    }
    match->accepted[size_t(match->Slot(player.identity))] = true;
    if (match->accepted[0] && match->accepted[1]) {
        StartMatch(match);
    }
}

// Step 2. Both accepted: teams are drawn, each side gets its team and the map, and the server
// sets up its own copy of the board with the fixtures the rules ask for, as the game does.
void Lobby::StartMatch(std::shared_ptr<Match> match) {
    match->accept_timer.cancel();
    if (std::uniform_int_distribution<int>(0, 1)(rng_) == 1) {
        std::swap(match->identities[0], match->identities[1]);
    }
    match->referee = FreshReferee();
    if (store_ != nullptr) {
        store_->Started(Stored(*match));
    }

    for (int team = 0; team < 2; ++team) {
        Player& player = *Find(match->identities[size_t(team)]);
        match->players[size_t(team)] = &player;
        player.state = PlayerState::Game;
        player.team = team;
        player.session->Send({Actions::kTeam, std::to_string(team)});
        player.session->Send({Actions::kMap, map_.compressed});
    }
    SendTo(match->identities[1], {Actions::kWaitMove, ""});  // the attackers move first
    for (int team = 0; team < 2; ++team) {
        TellOpponent(*match, team);
    }
    Log("match " + std::to_string(match->id) + " began on " + map_.board->name + ": " +
        Who(*Find(match->identities[0])) + " attacks, " + Who(*Find(match->identities[1])) +
        " defends");
    if (match->Decided()) {
        BoardDecided(match);
    }
}

// Only the alias, never the identity; "" when the opponent has none.
void Lobby::TellOpponent(const Match& match, int team) {
    const Player* opponent = Find(match.identities[size_t(Other(team))]);
    SendTo(match.identities[size_t(team)], {Actions::kOpponent, opponent ? opponent->alias : ""});
}

// Step 3. A move counts only when it comes from the side on turn of a running match and the
// server's board accepts it; only then does the opponent see it.
void Lobby::HandleMove(Player& player, const std::string& value, Clock::time_point arrived) {
    const std::shared_ptr<Match> match = player.match;
    if (player.state != PlayerState::Game || !match || !match->Started()) {
        RefuseMove(player, Refusal::MoveOutOfMatch, "not in a match");
        return;
    }
    if (match->Decided()) {
        RefuseMove(player, Refusal::MoveAfterEnd, "the match is over");
        return;
    }
    Tafl::Move move;
    try {
        move = MoveFromJson(value);
    } catch (const DecodeError& e) {
        RefuseMove(player, Refusal::MoveMalformed, std::string("malformed move: ") + e.what());
        return;
    }
    if (player.team != match->referee->CurrentTeam()) {
        RefuseMove(player, Refusal::MoveOutOfTurn, "out of turn: " + move.ToString());
        player.session->Send({Actions::kWaitMove, ""});
        return;
    }
    std::vector<std::string> events;
    if (std::string refusal = match->referee->Play(move, events); !refusal.empty()) {
        RefuseMove(player, Refusal::MoveIllegal, "illegal " + move.ToString() + ": " + refusal);
        return;
    }
    ++match->moves;
    match->played.push_back(ToJson(move));
    if (store_ != nullptr) {
        store_->Moved(match->id, match->played.size() - 1, match->played.back());
    }
    metrics_.moves_relayed.fetch_add(1, std::memory_order_relaxed);
    // Framed once, on its way to the one opponent.
    if (const Player* opponent = match->players[size_t(Other(player.team))]; opponent->session) {
        opponent->session->Send({Actions::kMakeMove, match->played.back()}, arrived);
    }
    if (match->Decided()) {
        BoardDecided(match);
    }
}

// A client that sends nonsense in a loop gets one line a second per cause, not one per move.
void Lobby::RefuseMove(const Player& player, Refusal cause, const std::string& why) {
    metrics_.Refused(cause);
    size_t skipped = 0;
    if (refusal_log_[size_t(cause)].Allow(LogThrottle::Clock::now(), skipped)) {
        Log(Who(player) + ": move refused, " + why +
            (skipped ? " (and " + std::to_string(skipped) + " more such since the last line)"
                     : std::string()));
    }
}

// Step 4. The end. The server's board decides it when it can; a "defeat" report while the board
// has not ended the match is a resignation; a "win" the board does not show counts for nothing.
void Lobby::HandleReport(Player& player, const std::string& value) {
    const std::shared_ptr<Match> match = player.match;
    if (player.state != PlayerState::Game || !match || !match->Started() ||
        (value != Actions::kWin && value != Actions::kDefeat)) {
        Log(Who(player) + ": ignored matchend " +
            (value == Actions::kWin || value == Actions::kDefeat ? value : "?"));
        return;
    }
    const int team = player.team;
    if (!match->Decided()) {
        if (value == Actions::kWin) {
            Log(Who(player) + ": claims a win the board does not show; ignored");
            return;
        }
        match->reports[size_t(team)] = value;
        match->forced_winner = Other(team);
        match->forced_reason = TeamName(team) + " resigned";
        Finish(match);
        return;
    }
    match->reports[size_t(team)] = value;
    if (value != Result(team, match->Winner())) {
        Log(Who(player) + ": reports " + value + " but the board says " +
            Result(team, match->Winner()) + "; the board stands");
    }
    const bool other_in = match->reports[size_t(Other(team))].has_value() ||
                          !Find(match->identities[size_t(Other(team))])->session;
    if (other_in) {
        Finish(match);
    }
}

void Lobby::BoardDecided(std::shared_ptr<Match> match) {
    // Both clients find the end themselves (the opponent only after replaying the last move);
    // their reports, or this timer, close the match.
    match->report_timer.expires_after(config_.report_wait);
    match->report_timer.async_wait([this, weak = std::weak_ptr(match)](asio::error_code ec) {
        if (auto m = weak.lock(); !ec && m) {
            Finish(m);
        }
    });
}

// Step 5. A player away from a running match has `grace` to come back, or loses.
void Lobby::PlayerLeft(Player& player) {
    const std::shared_ptr<Match> match = player.match;
    const int team = player.team;
    if (match->Decided()) {
        if (match->reports[size_t(Other(team))]) {
            Finish(match);
        }
        return;
    }
    Log(Who(player) + " left match " + std::to_string(match->id) + "; " +
        std::to_string(config_.grace.count()) + " ms to come back");
    asio::steady_timer& timer = match->grace_timers[size_t(team)];
    timer.expires_after(config_.grace);
    timer.async_wait([this, team, weak = std::weak_ptr(match)](asio::error_code ec) {
        if (auto m = weak.lock(); !ec && m && !m->Decided()) {
            m->forced_winner = Other(team);
            m->forced_reason = TeamName(team) + " stayed away";
            Finish(m);
        }
    });
    SendTo(match->identities[size_t(Other(team))], {Actions::kOpponentGone, SecondsLeft(timer)});
}

void Lobby::PlayerReturned(Player& player) {
    const std::shared_ptr<Match> match = player.match;
    match->grace_timers[size_t(player.team)].cancel();
    if (match->Decided()) {
        Finish(match);
        return;
    }
    Log(Who(player) + " is back in match " + std::to_string(match->id));
    const SyncInfo info{"Game", player.team, match->referee->CurrentTeam(),
                        Serialize::BoardToJson(*match->referee->Board().board)};
    player.session->Send({Actions::kSync, ToJson(info)});
    TellOpponent(*match, player.team);
    const int other = Other(player.team);
    const Player* opponent = Find(match->identities[size_t(other)]);
    if (opponent != nullptr && !opponent->session) {
        player.session->Send(
            {Actions::kOpponentGone, SecondsLeft(match->grace_timers[size_t(other)])});
    }
    SendTo(match->identities[size_t(other)], {Actions::kOpponentBack, ""});
}

// Every end goes through here: both players hear the server's result and return to the menu.
void Lobby::Finish(std::shared_ptr<Match> match) {
    match->report_timer.cancel();
    for (asio::steady_timer& timer : match->grace_timers) {
        timer.cancel();
    }
    const int winner = match->Winner();
    Log("match " + std::to_string(match->id) + " over after " + std::to_string(match->moves) +
        " moves: " + TeamName(winner) + " won, " + match->Reason());
    for (int team = 0; team < 2; ++team) {
        const std::string identity = match->identities[size_t(team)];
        Player* player = Find(identity);
        if (player == nullptr) {
            continue;
        }
        player->state = PlayerState::Menu;
        player->match.reset();
        player->team = -1;
        if (player->session) {
            player->session->Send({Actions::kMatchEnd, Result(team, winner)});
        }
        ForgetIfIdle(identity);
    }
    matches_.erase(match->id);
    ++matches_finished_;
    if (store_ != nullptr) {
        store_->Ended(match->id);
    }
    metrics_.matches_finished.fetch_add(1, std::memory_order_relaxed);
    Gauges();
    CheckDrained();
}
