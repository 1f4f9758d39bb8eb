// tafl_online_bot: one headless game client for the end-to-end tests. The real game scene with
// online play on (GameManager, NetworkManager, Client), driven by presses like a player: it
// offers an alias, queues, and plays its side's moves of a scripted match. It prints what it
// sees, one "bot: ..." line per event, and exits 0 once a match has ended and the menu is back.
//
// Every engine (and its singletons) is one per process, which is why each client of a match is
// a process of its own.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "boards/serialize.h"
#include "engine/core/log.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "net/network_manager.h"
#include "rules/board_fixtures.h"
#include "rules/components/board_manager.h"
#include "rules/rules_match.h"
#include "tests/online/online_scene.h"
#include "ui/ui_manager.h"

namespace {

using Clock = std::chrono::steady_clock;
using Tafl::Move;

void Say(const std::string& line) {
    std::printf("bot: %s\n", line.c_str());
    std::fflush(stdout);
}

// "0,3-0,1 3,4-1,4 ...".
std::vector<Move> ParseScript(const std::string& text) {
    std::vector<Move> moves;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        Move m;
        if (std::sscanf(word.c_str(), "%d,%d-%d,%d", &m.from.x, &m.from.y, &m.to.x, &m.to.y) != 4)
            throw std::invalid_argument("not a move: " + word);
        moves.push_back(m);
    }
    return moves;
}

// Where a match of the script stands: the picture of the pieces after each prefix of it, so a
// client that comes back in the middle of a match finds its place from the board alone.
class ScriptFollower {
  public:
    ScriptFollower(const std::string& map_file, std::vector<Move> script)
        : script_(std::move(script)) {
        std::ifstream in(map_file);
        std::ostringstream text;
        text << in.rdbuf();
        BoardRules rules;
        rules.board = Serialize::JsonToBoard(text.str());
        ApplyRuleFixtures(rules);
        RulesMatch match(rules.board);
        pictures_.push_back(PiecePicture(match.Board()));
        std::vector<std::string> events;
        for (const Move& move : script_) {
            if (!match.Play(move, events).empty())
                throw std::invalid_argument("the script's move " + move.ToString() + " is illegal");
            pictures_.push_back(PiecePicture(match.Board()));
        }
    }
    // The script's next move from the position on `board` with `team` on turn; none when the
    // position is not one of the script's.
    std::optional<Move> Next(const BoardRules& board, int team) const {
        const std::string now = PiecePicture(board);
        for (size_t k = 0; k < script_.size(); ++k) {
            if (pictures_[k] == now && static_cast<int>(k % 2) == team)
                return script_[k];
        }
        return std::nullopt;
    }

  private:
    std::vector<Move> script_;
    std::vector<std::string> pictures_;
};

struct Options {
    uint16_t port = 0;
    std::string data;
    std::string alias;
    std::string map;
    std::string script;
    int leave_after = 0;
    int leave_team = -1;
    bool illegal = false;
    bool queue = true;
    double seconds = 20;
};

int Run(const Options& o) {
    const ScriptFollower follower(o.map, ParseScript(o.script));
    engine::LogCapture log(engine::LogLevel::Debug);  // the received messages' full texts
    OnlineScene scene({o.port, o.data, "", true});
    GameManager& gm = scene.Gm();
    const auto deadline = Clock::now() + std::chrono::duration<double>(o.seconds);

    size_t seen = 0;
    bool alias_offered = false, alias_told = false, queued = false, in_match = false;
    bool result_told = false, menu_pressed = false, illegal_sent = false;
    Clock::time_point result_at;
    std::string name_seen, note_seen;
    int own_moves = 0, missed = 0;
    while (Clock::now() < deadline) {
        scene.Driver().Step();
        // The server answers in real time; a little pause keeps game time from racing ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

        const std::vector<std::string> lines = log.Lines();
        for (; seen < lines.size(); ++seen) {
            const std::string& line = lines[seen];
            if (line.rfind("recv < action: ", 0) == 0 &&
                line.find("action: sync") == std::string::npos &&
                line.find("action: map") == std::string::npos) {
                Say("recv " + line.substr(15));
            } else if (line.rfind("Syncing ", 0) == 0 || line.rfind("Dropped", 0) == 0 ||
                       line.rfind("Cannot handle", 0) == 0) {
                Say(line);
            }
        }

        if (!o.alias.empty() && !alias_offered && scene.Shown("Alias")) {
            scene.Tap("Alias/Card/Field");
            scene.Driver().Type(o.alias);
            scene.Tap("Alias/Card/OK");
            alias_offered = true;
            Say("alias offered " + o.alias);
        }
        if (gm.alias_registered && !alias_told) {
            alias_told = true;
            Say("alias registered");
        }
        const bool alias_done = o.alias.empty() || gm.alias_registered;
        if (o.queue && alias_done && !queued && gm.state == GameManager::PlayerState::Menu &&
            !scene.Shown("Alias")) {
            scene.Tap("Menu/Content/Column/Online/Play Online");
            queued = true;
            Say("queued");
        }
        if (!in_match && gm.state == GameManager::PlayerState::Game && gm.isOnline()) {
            in_match = true;
            Say("match team=" + std::to_string(gm.player_team) +
                " turn=" + std::to_string(gm.current_team));
        }
        if (in_match && gm.state == GameManager::PlayerState::Game && gm.AllowInteraction()) {
            const int team = gm.current_team;
            const std::optional<Move> move = follower.Next(scene.Bm(), team);
            if (!move) {
                Say("lost track of the script");
                return 4;
            }
            if (o.illegal && !illegal_sent) {
                // Straight to the server, past the checks of the game's own input.
                const Move sideways(move->from.x, move->from.y, move->from.x + 1, move->from.y + 1);
                gm.network->MakeMove(sideways);
                illegal_sent = true;
                Say("sent illegal " + sideways.ToString());
            }
            scene.Play(move->from.x, move->from.y, move->to.x, move->to.y);
            if (gm.current_team == team && gm.game_active) {
                if (++missed > 5) {
                    Say("the board did not take " + move->ToString());
                    return 5;
                }
                continue;
            }
            ++own_moves;
            Say("moved " + move->ToString());
            if (own_moves == o.leave_after && (o.leave_team == -1 || o.leave_team == team)) {
                Say("leaving");
                // Gone without a word once the move is on its way, as when the program is
                // killed right after a move.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::_Exit(0);
            }
        }
        if (scene.Shown("Game/Opponent")) {
            if (scene.Ui().opponent_name->text != name_seen)
                Say("opponent " + (name_seen = scene.Ui().opponent_name->text));
            if (scene.Ui().opponent_note->text != note_seen)
                Say("note " + (note_seen = scene.Ui().opponent_note->text));
        }
        if (!result_told && scene.Shown("Game/Result")) {
            result_told = true;
            result_at = Clock::now();
            Say("result " + scene.Ui().game_result->text);
            if (gm.opponent_stayed_away)
                Say("the opponent stayed away");
        }
        // The result stays until Menu is pressed: once the server has closed the match, or
        // when it stays silent.
        if (result_told && !menu_pressed && scene.Shown("Game/Result/Card/Menu") &&
            (gm.state == GameManager::PlayerState::Menu ||
             Clock::now() - result_at > std::chrono::seconds(5))) {
            scene.Tap("Game/Result/Card/Menu");
            menu_pressed = true;
        }
        if (result_told && gm.state == GameManager::PlayerState::Menu && scene.Shown("Menu") &&
            !scene.Shown("Game")) {
            Say("menu");
            return 0;
        }
    }
    Say("timeout");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"tafl_online_bot: a scripted headless game client"};
    Options o;
    app.add_option("--port", o.port, "the server's port on 127.0.0.1")->required();
    app.add_option("--data", o.data, "the data folder (identity, settings)")->required();
    app.add_option("--alias", o.alias, "offer this alias when the game asks for one");
    app.add_option("--map", o.map, "the board file the server plays")->required();
    app.add_option("--script", o.script, "the match's moves, both sides: \"0,3-0,1 3,4-1,4 ...\"")
        ->required();
    app.add_option("--leave-after", o.leave_after, "vanish after this many own moves");
    app.add_option("--leave-team", o.leave_team, "vanish only when playing this team");
    app.add_flag("--illegal", o.illegal, "send one illegal move before the first own move");
    app.add_flag("--queue,!--no-queue", o.queue, "join the queue (default) or wait for a sync");
    app.add_option("--seconds", o.seconds, "give up after this long");
    CLI11_PARSE(app, argc, argv);
    try {
        return Run(o);
    } catch (const std::exception& e) {
        Say(std::string("error ") + e.what());
        return 3;
    }
}
