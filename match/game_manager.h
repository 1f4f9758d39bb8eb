#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/gfx/color.h"
#include "match/match_events.h"
#include "match/match_journal.h"
#include "match/strong_opponent.h"
#include "match/win_reason.h"
#include "rules/board.h"
#include "rules/move.h"

struct Message;
struct SyncInfo;
class BoardManager;
class NetworkManager;
class RulesMatch;
namespace Tafl {
struct MatchEvent;
}

// The match controller: which screen the player is on, which kind of match is played, whose
// turn it is and when a match ends (TriggerWin, the one place that decides it). Every move is
// executed by InteractionManager; the board belongs to BoardManager. What is shown and heard
// observes `events` and answers with the operations below: nothing here knows the screens or
// the board's visuals.
//
// The computer searches on the engine's worker thread, on its own copy of the tiles and a
// snapshot of the rules it reads; its result is replayed on the main thread, and only while
// the match that asked for it is still on.
class GameManager : public engine::Singleton<GameManager> {
  public:
    enum class PlayerState { Menu = 0, Queue = 1, Game = 2 };
    enum class GameMode { Online = 0, Local = 1, AI = 2 };
    using WinReason = ::WinReason;

    GameManager();
    ~GameManager() override;

    std::shared_ptr<AI> ai;
    // The opponent of the next match against the computer: 0 the standard one at the chosen
    // difficulty, 1 the strong engine ("Strong"), 2 the strong engine thinking longer ("Master").
    int ai_level = 0;
    engine::Ref<BoardManager> board;
    std::shared_ptr<NetworkManager> network;
    MatchEvents events;
    std::array<engine::Color, 2> team_colors{engine::Color{0.75f, 0.22f, 0.17f, 1},
                                             engine::Color{0.93f, 0.9f, 0.82f, 1}};
    PlayerState state = PlayerState::Menu;
    GameMode mode = GameMode::Local;
    std::string alias = "placeholder";
    std::string uuid;
    bool alias_registered = false;
    int current_team = 0;
    int winning_team = -1;
    WinReason win_reason = WinReason::Unspecified;
    int actions_left = 1;
    int num_teams = 2;
    int turn_counter = 0;
    bool override_prefs = false;
    int ai_team = -1;
    int player_team = -1;
    bool game_active = true;
    bool online_enabled = false;
    std::array<std::string, 2> team_names{"Attacker", "Defender"};
    // Where the identity file lives; set by the program before the scene starts.
    std::string data_folder;
    // Off for matches no player plays (the demo, screenshots): they leave no save behind.
    bool save_matches = true;

    void ToMenu();
    // Throws std::invalid_argument for a text that names no GameMode; nothing changes then.
    void ToSettings(const std::string& game_mode);
    void ToGame(Tafl::BoardPtr level, float ai_difficulty, int team);
    void DiceComplete();
    bool AllowInteraction() const;
    bool GameActive() const { return game_active; }
    // Whether the match on the board has been won, lost or resigned.
    bool MatchDecided() const { return match_decided_; }
    // The strong engine is thinking about the computer's move.
    bool StrongSearching() const { return strong_ != nullptr && awaiting_search_; }
    int TeamPlaying() const { return current_team; }
    // After every move of a match, whoever made it: the referee judges it.
    void ActionTaken(const Tafl::Move& move);
    // The first call of a match decides it; later calls during the same match change nothing.
    void TriggerWin(int team, WinReason reason = WinReason::Unspecified);
    // The referee starts again on a copy of `start`, `first_team` on turn: for a board changed
    // other than by a move (a match taken up again, a move taken back).
    void StartReferee(const Tafl::BoardPtr& start, int first_team);
    void Resign();
    std::string GetTeamName(int team) const;
    bool isLocal() const { return mode == GameMode::Local; }
    bool isAI() const { return mode == GameMode::AI; }
    bool isOnline() const { return mode == GameMode::Online; }
    void TryAlias(const std::string& new_alias);

    // Online play (match/game_manager_online.cpp).
    void EnterQueue();
    void LeaveQueue();
    void HandleResponse(const Message& msg);
    // The retry controls: the next connection attempt now.
    void RetryConnection();
    // The alias panel closed without waiting for an answer: the alias is not offered again.
    void CancelAlias();

    // The opponent of the current online match, as far as the server tells.
    struct Opponent {
        bool told = false;
        std::string alias;  // empty: none registered
        bool away = false;  // the server holds the match while the opponent is gone
        // The server stops waiting `seconds` after game time `told_at`. Kept apart, not summed:
        // the sum's rounding can show one second more than the server said.
        int seconds = 0;
        double told_at = 0;
    };
    Opponent opponent;
    // The last online match was won because the opponent stayed away past the server's grace
    // period (its "matchend" came while the opponent was away). Cleared when a match starts.
    bool opponent_stayed_away = false;

    // Whether a move received from the server may be replayed now, as far as the rules tell
    // (the board's fixtures have their say where the move is replayed).
    bool ReceivedMoveAcceptable(const Tafl::Move& move) const;

    // Increases with every match started, decided or left: a search result of an older match
    // is dropped.
    int MatchSerial() const { return match_serial_; }
    // Where the computer's search ends up on the main thread (public for tests): plays the
    // move, or the first legal move when the search failed, unless the match is over.
    void OnSearchDone(int serial, bool ok, const Tafl::Move& move, const std::string& error);

    // A match against the computer or of two players here is saved to match.json in the data
    // folder at its start and after every move, undo and redo, and the save goes when the match
    // is decided (match/game_manager_saves.cpp).
    // Whether the data folder holds a match to continue. A save that cannot be continued is
    // kept as match.json.damaged, logged, and is no match.
    bool HasSavedMatch();
    // The menu's Continue: the saved match as it stood (board, turn, histories, mode, level,
    // side). False when there is none.
    bool ContinueMatch();
    // Against the computer undo takes back the player's last move and the answers after it;
    // between two players, the last move. A search under way is stopped and its move dropped.
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    // The match on the board as a game record in the data folder's games/ (a board that is no
    // built-in map beside it); the record's path, or "" when it could not be written.
    std::string SaveGameRecord();
    // The Hint button (match/game_manager_hint.cpp): the strong engine thinks briefly, on the
    // worker thread, about the best move of the side on turn; the answer is published as
    // hint_found unless the position changed meanwhile. Not online, nor once decided.
    bool CanAskHint() const;
    void AskHint();
    bool HintThinking() const { return hint_thinking_; }
    // Where the hint's search ends up on the main thread (public for tests).
    void OnHintDone(int serial, bool ok, const Tafl::Move& move, const std::string& error);
    // The match as played so far; empty online.
    const MatchJournal& Journal() const { return journal_; }

  protected:
    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

  private:
    void SetupAI(float difficulty);
    // TriggerWin's work; `report` tells the server (a verdict of the server's own is not).
    void Decide(int team, WinReason reason, bool report);
    void Concede(int loser, WinReason reason, bool report);
    // What the referee reported: its win decides the match.
    void Judge(const std::vector<Tafl::MatchEvent>& seen, bool report);
    void NewTurn();
    void EndTurn();
    void Referee(const Tafl::Move& move);
    void RunAI();
    void StartOnline();
    void PollMessages();
    void HandleQueued();
    void Sync(const SyncInfo& info);
    void WatchLink();
    void Rejoin();
    void MatchGone();
    void ShowOnlineStatus();
    bool CheckId();
    void CreateId();
    void FirstTimeSetup();

    // The server has closed the online match; its board stays on screen with the result.
    void CloseOnlineMatch();

    std::string SavePath() const;
    bool Journaled() const;
    void BeginJournal(float difficulty);
    void JournalMove(const Tafl::Move& move);
    void SaveMatch();
    void ForgetSavedMatch();
    std::optional<MatchJournal> ReadSavedMatch();
    // The board, histories and turn after the journal's first `count` moves; the rest go.
    void ShowPosition(size_t count);
    size_t UndoCount() const;
    // The position changed or the match went: a hint shown or under way no longer holds.
    void DropHint();

    MatchJournal journal_;
    // Groups of moves undone, the last undone at the back.
    std::vector<std::vector<Tafl::Move>> redo_;
    // The moves of a match being continued, until its board is up.
    std::vector<Tafl::Move> resume_moves_;

    int match_serial_ = 0;
    // The match's referee, on its own copy of the board: every end a move brings is its word.
    std::unique_ptr<RulesMatch> referee_;
    bool match_decided_ = false;
    // One search per computer turn: a second completion for the same turn is ignored.
    bool awaiting_search_ = false;
    std::unique_ptr<StrongOpponent> strong_;
    // The hints' own engine, made on the first hint asked for.
    std::unique_ptr<StrongOpponent> hinter_;
    bool hint_thinking_ = false;
    bool hint_shown_ = false;
    int hint_serial_ = 0;

    // What the online session has seen of its connection.
    struct LinkWatch {
        uint64_t connections = 0;
        bool seen_down = false;  // since the last new connection
        bool up = true;
        bool awaiting_sync = false;  // back in a match: the server's board is on its way
        double awaiting_since = 0;
        double ignore_sync_until = 0;  // after a resignation sent late
    };
    LinkWatch link_;
    // An alias offered that the server has not answered yet.
    bool alias_pending_ = false;
};

// "Online", "Local", "AI".
const char* GameModeName(GameManager::GameMode mode);
const char* PlayerStateName(GameManager::PlayerState state);
