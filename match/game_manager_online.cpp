// The match controller's side of the matchmaking conversation: the queue, the poll of received
// messages, and what each server message does. Everything here runs on the main thread.
#include <charconv>
#include <exception>
#include <optional>
#include <stdexcept>

#include "boards/serialize.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "match/game_manager.h"
#include "net/move_json.h"
#include "net/network_manager.h"
#include "net/sync_info.h"
#include "presentation/visuals_manager.h"
#include "ui/ui_manager.h"

using namespace Tafl;
using engine::Log;

namespace {

// A team as the server names it: exactly "0" or "1".
int ParseTeam(const std::string& text) {
    int team = -1;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, team);
    if (error != std::errc() || rest != end || (team != 0 && team != 1))
        throw std::invalid_argument("not a team: \"" + text + "\"");
    return team;
}

// A match the server has left behind (a "Menu" sync, an end with no result): the menu comes
// back without a result banner.
void ScreensToMenu(UIManager& ui) {
    if (ui.gameUI)
        ui.gameUI->SetActive(false);
    if (ui.menuUI)
        ui.menuUI->SetActive(true);
    ui.LoadingFinished(true);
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
    if (ui)
        ui->Loading("Searching ...");
}

void GameManager::LeaveQueue() {
    if (!network) {
        Log::Write("Online play is off: there is no queue to leave");
        return;
    }
    mode = GameMode::Local;
    network->LeaveQueue();
    state = PlayerState::Menu;
    if (ui)
        ui->LoadingFinished(true);
}

// A message that cannot be handled ends this poll; it gets no reply, and the ones behind it
// wait for the next poll.
void GameManager::PollMessages() {
    if (!network || !network->MessageReady())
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
    Log::Write("recv < " + msg.ToString());
    const auto confirm = [this] {
        if (network)
            network->Confirm();
    };
    const std::string& action = msg.action;
    if (action == "sync") {
        Sync(SyncInfoFromJson(msg.value));
        confirm();
    } else if (action == "register") {
        alias_registered = msg.value == "confirm";
        if (ui)
            ui->AliasUpdate(alias, alias_registered);
    } else if (action == "makemove") {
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
        StartRoutine(MovePiece(move));
    } else if (action == "waitmove") {
        confirm();
    } else if (action == "matchend") {
        Log::Write("Match finished! " + msg.value);
        const bool undecided = mode == GameMode::Online && state == PlayerState::Game &&
                               !match_decided_ && (player_team == 0 || player_team == 1);
        const bool named = msg.value == "win" || msg.value == "defeat";
        if (undecided && named) {
            // The server ended the match before this board did (the opponent resigned or
            // stayed away): its word is the result, and nothing is reported back.
            match_decided_ = true;
            game_active = false;
            const bool won = msg.value == "win";
            winning_team = won ? player_team : 1 - player_team;
            win_reason = !won             ? WinReason::ServerDecided
                         : opponent_gone_ ? WinReason::OpponentGone
                                          : WinReason::Resignation;
            if (ui)
                ui->ShowFinish(winning_team, win_reason);
        } else if (undecided) {
            game_active = false;
            if (ui)
                ScreensToMenu(*ui);
        }
        CloseOnlineMatch();
        confirm();
    } else if (action == "matchfound") {
        if (network)
            network->Accept();
    } else if (action == "team") {
        player_team = ParseTeam(msg.value);
    } else if (action == "map") {
        ToGame(Serialize::JsonToBoard(msg.value), 1.0f, -1);
    }
}

// The server is done with the match. A result on screen keeps the final board until the
// player leaves it with the result's Menu; the session is back in the menu meanwhile.
void GameManager::CloseOnlineMatch() {
    if (match_decided_ && state == PlayerState::Game && ui) {
        ++match_serial_;
        state = PlayerState::Menu;
        player_team = -1;
        return;
    }
    ToMenu();
}

void GameManager::Sync(const SyncInfo& info) {
    Log::Write("Syncing " + info.state);
    mode = GameMode::Online;
    if (info.state == "Menu") {
        if (state != PlayerState::Menu) {
            game_active = false;
            ToMenu();
            if (ui)
                ScreensToMenu(*ui);
        }
    } else if (info.state == "Queue") {
        if (state != PlayerState::Queue) {
            if (state == PlayerState::Game) {
                game_active = false;
                ToMenu();
                if (ui)
                    ScreensToMenu(*ui);
            }
            EnterQueue();
        }
    } else if (info.state == "Game") {
        if (state == PlayerState::Game)
            return;
        // Checked before anything changes: a bad record starts nothing.
        if ((info.team != 0 && info.team != 1) ||
            (info.current_team != 0 && info.current_team != 1)) {
            throw std::invalid_argument("sync names no team: team " + std::to_string(info.team) +
                                        ", current_team " + std::to_string(info.current_team));
        }
        BoardPtr level = Serialize::JsonToBoard(info.board);
        // A player who restarted during a match goes on with its side and the side on turn.
        player_team = info.team;
        ToGame(std::move(level), 1.0f, -1);
        if (game_active && current_team != info.current_team) {
            current_team = info.current_team;
            NewTurn();
            if (visuals)
                visuals->HighlightTeam(current_team);
        }
    }
}
