// The match controller's side of the matchmaking conversation: the queue, the poll of received
// messages, and what each server message does. Everything here runs on the main thread.
#include <charconv>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "boards/serialize.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "match/game_manager.h"
#include "net/move_json.h"
#include "net/network_manager.h"
#include "net/protocol_actions.h"
#include "net/sync_info.h"
#include "rules/components/board_manager.h"

using namespace Tafl;
using engine::Log;

namespace {

// How long a match waits, once the connection is back, for the server's board before it counts
// the match as gone (the server sends it at once when it still holds the match).
constexpr double kResyncWait = 10.0;

double Now() {
    return engine::Time::Seconds();
}

// Whole seconds as "opponentgone" gives them: decimal digits only.
int ParseSeconds(const std::string& text) {
    int seconds = -1;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || rest != end || seconds < 0)
        throw std::invalid_argument("not a number of seconds: \"" + text + "\"");
    return seconds;
}

// A team as the server names it: exactly "0" or "1".
int ParseTeam(const std::string& text) {
    int team = -1;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, team);
    if (error != std::errc() || rest != end || (team != 0 && team != 1))
        throw std::invalid_argument("not a team: \"" + text + "\"");
    return team;
}

}  // namespace

void GameManager::EnterQueue() {
    if (!network) {
        Log::Write("Online play is off: there is no queue to join");
        return;
    }
    mode = GameMode::Online;
    network->EnterQueue();
    state = PlayerState::Queue;
    events.waiting.Invoke("Searching ...");
    ShowOnlineStatus();
}

void GameManager::LeaveQueue() {
    if (!network) {
        Log::Write("Online play is off: there is no queue to leave");
        return;
    }
    mode = GameMode::Local;
    network->LeaveQueue();
    state = PlayerState::Menu;
    events.waiting_cancelled.Invoke();
}

void GameManager::RetryConnection() {
    if (network)
        network->RetryNow();
}

void GameManager::CancelAlias() {
    alias_pending_ = false;
}

void GameManager::PollMessages() {
    if (!network)
        return;
    WatchLink();
    HandleQueued();
    ShowOnlineStatus();
}

// A message that cannot be handled ends this poll; it gets no reply, and the ones behind it
// wait for the next poll.
void GameManager::HandleQueued() {
    if (!network->MessageReady())
        return;
    while (std::optional<Message> msg = network->Next()) {
        try {
            HandleResponse(*msg);
        } catch (const std::exception& e) {
            Log::Write("Cannot handle \"" + msg->action + "\": " + e.what());
            return;
        }
    }
}

void GameManager::HandleResponse(const Message& msg) {
    // Values are whole boards and moves: their text is for debugging only.
    Log::Write("recv < " + msg.Summary());
    Log::Debug("recv < " + msg.ToString());
    const auto confirm = [this] {
        if (network)
            network->Confirm();
    };
    const std::string& action = msg.action;
    if (action == Actions::kSync) {
        Sync(SyncInfoFromJson(msg.value));
        confirm();
    } else if (action == Actions::kRegister) {
        alias_pending_ = false;
        alias_registered = msg.value == Actions::kConfirmed;
        events.alias_answered.Invoke(alias, alias_registered);
    } else if (action == Actions::kMakeMove) {
        // An empty move is the server asking whether we are still here.
        if (msg.value.empty()) {
            confirm();
            return;
        }
        const Move move = MoveFromJson(msg.value);
        confirm();
        // Outside an online match the replay would go unchecked: it never starts there.
        if (mode != GameMode::Online || state != PlayerState::Game) {
            Log::Write("Dropped a received move outside an online match: " + move.ToString());
            return;
        }
        events.move_to_replay.Invoke(move);
    } else if (action == Actions::kWaitMove) {
        confirm();
    } else if (action == Actions::kMatchEnd) {
        Log::Write("Match finished! " + msg.value);
        link_.awaiting_sync = false;
        link_.ignore_sync_until = 0;
        if (mode != GameMode::Online) {
            confirm();  // the match on now is not the server's
            return;
        }
        const bool undecided =
            state == PlayerState::Game && !match_decided_ && (player_team == 0 || player_team == 1);
        const bool named = msg.value == Actions::kWin || msg.value == Actions::kDefeat;
        if (undecided && named) {
            // The server ended the match before this board did (the opponent resigned or
            // stayed away): its word is the result, and nothing is reported back.
            const bool won = msg.value == Actions::kWin;
            opponent_stayed_away = won && opponent.away;
            Concede(won ? 1 - player_team : player_team,
                    !won                   ? WinReason::ServerDecided
                    : opponent_stayed_away ? WinReason::OpponentGone
                                           : WinReason::Resignation,
                    false);
        } else if (undecided) {
            game_active = false;
            events.match_left.Invoke();
        }
        CloseOnlineMatch();
        confirm();
    } else if (action == Actions::kMatchFound) {
        if (network)
            network->Accept();
    } else if (action == Actions::kTeam) {
        player_team = ParseTeam(msg.value);
    } else if (action == Actions::kMap) {
        ToGame(Serialize::JsonToBoard(msg.value), 1.0f, -1);
    } else if (action == Actions::kOpponent) {
        opponent.told = true;
        opponent.alias = msg.value;
    } else if (action == Actions::kOpponentGone) {
        opponent.seconds = ParseSeconds(msg.value);
        opponent.away = true;
        opponent.told_at = Now();
    } else if (action == Actions::kOpponentBack) {
        opponent.away = false;
    }
}

// The server is done with the match. A result on screen keeps the final board until the
// player leaves it with the result's Menu; the session is back in the menu meanwhile.
void GameManager::CloseOnlineMatch() {
    if (match_decided_ && state == PlayerState::Game && events.decided.ListenerCount() > 0) {
        ++match_serial_;
        state = PlayerState::Menu;
        player_team = -1;
        return;
    }
    ToMenu();
}

void GameManager::Sync(const SyncInfo& info) {
    Log::Write("Syncing " + info.state);
    if (info.state == "Game" && Now() < link_.ignore_sync_until) {
        Log::Write("Not restoring a match this client has resigned");
        return;
    }
    const bool restore = std::exchange(link_.awaiting_sync, false);
    mode = GameMode::Online;
    if (info.state == "Menu") {
        if (state != PlayerState::Menu) {
            game_active = false;
            ToMenu();
            events.match_left.Invoke();
        }
    } else if (info.state == "Queue") {
        if (state != PlayerState::Queue) {
            if (state == PlayerState::Game) {
                game_active = false;
                ToMenu();
                events.match_left.Invoke();
            }
            EnterQueue();
        }
    } else if (info.state == "Game") {
        if (state == PlayerState::Game && !restore)
            return;
        // Checked before anything changes: a bad record starts nothing.
        if ((info.team != 0 && info.team != 1) ||
            (info.current_team != 0 && info.current_team != 1)) {
            throw std::invalid_argument("sync names no team: team " + std::to_string(info.team) +
                                        ", current_team " + std::to_string(info.current_team));
        }
        BoardPtr level = Serialize::JsonToBoard(info.board);
        // Back after a lost connection: moves may have been lost meanwhile, so the board is
        // laid again from the server's.
        if (state == PlayerState::Game)
            ToMenu();
        // A player who restarted during a match goes on with its side and the side on turn.
        player_team = info.team;
        ToGame(std::move(level), 1.0f, -1);
        if (game_active && current_team != info.current_team) {
            current_team = info.current_team;
            StartReferee(board->board, current_team);
            NewTurn();
            events.side_marked.Invoke(current_team);
        }
    }
}

// A new connection after a failed or lost one: the server may have missed what was sent
// meanwhile, or lost the player's place.
void GameManager::WatchLink() {
    const LinkStatus link = network->Link();
    link_.up = link.Up();
    if (link.Down())
        link_.seen_down = true;
    if (link.connections > link_.connections) {
        const bool again = link_.connections > 0 || link_.seen_down;
        link_.connections = link.connections;
        link_.seen_down = false;
        if (again)
            Rejoin();
    }
    if (link_.awaiting_sync && link_.up && Now() - link_.awaiting_since > kResyncWait)
        MatchGone();
}

void GameManager::Rejoin() {
    Log::Write("Connected to the server again");
    if (alias_pending_)
        network->Register(alias);
    if (network->TakeUnsentDefeat()) {
        // The server still has the match this client gave up: it hears so now, and the
        // match it sends back first is not restored.
        network->Finished(false);
        link_.ignore_sync_until = Now() + kResyncWait;
    }
    if (state == PlayerState::Queue) {
        network->EnterQueue();
    } else if (state == PlayerState::Game && mode == GameMode::Online && game_active) {
        link_.awaiting_sync = true;
        link_.awaiting_since = Now();
    }
}

void GameManager::MatchGone() {
    Log::Write("The server no longer holds this match");
    link_.awaiting_sync = false;
    game_active = false;
    ToMenu();
    events.match_left.Invoke();
    events.notice.Invoke("The match ended while you were away.");
}

void GameManager::ShowOnlineStatus() {
    if (!network)
        return;
    OnlineStatus status;
    status.link = network->Link();
    status.in_match = state == PlayerState::Game && mode == GameMode::Online;
    status.awaiting_sync = link_.awaiting_sync;
    status.opponent_told = opponent.told;
    status.opponent_alias = opponent.alias;
    status.opponent_away = opponent.away;
    status.opponent_seconds_left =
        opponent.seconds - static_cast<int>(std::floor(Now() - opponent.told_at));
    events.online_status.Invoke(status);
}
