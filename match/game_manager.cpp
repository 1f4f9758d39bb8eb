#include "match/game_manager.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include "boards/serialize.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "match/identity.h"
#include "net/network_manager.h"
#include "rules/components/board_manager.h"
#include "rules/move_generation.h"
#include "rules/move_legality.h"
#include "rules/rules_match.h"

using namespace Tafl;
using engine::Log;

namespace {

// The local time in 100-nanosecond ticks since 1 January of year 1, cut to its low 32 bits.
int32_t LocalTimeTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int64_t utc_ticks = duration_cast<nanoseconds>(now.time_since_epoch()).count() / 100;
    constexpr int64_t kEpochTicks = 621355968000000000;  // 1970-01-01 in ticks since year 1
    const int64_t ticks = utc_ticks + int64_t{local.tm_gmtoff} * 10'000'000 + kEpochTicks;
    return static_cast<int32_t>(static_cast<uint32_t>(ticks));
}

// The result reaches the server after the move that decided it, which ActionTaken sends later
// in the same frame: the server judges the end on its own board and needs that move first.
engine::Routine ReportResult(std::shared_ptr<NetworkManager> network, bool win) {
    co_await engine::EndOfFrame();
    network->Finished(win);
}

GameManager::GameMode ParseGameMode(const std::string& name) {
    for (auto mode :
         {GameManager::GameMode::Online, GameManager::GameMode::Local, GameManager::GameMode::AI}) {
        if (name == GameModeName(mode))
            return mode;
    }
    throw std::invalid_argument("Unknown game mode: " + name);
}

}  // namespace

const char* GameModeName(GameManager::GameMode mode) {
    switch (mode) {
        case GameManager::GameMode::Online:
            return "Online";
        case GameManager::GameMode::Local:
            return "Local";
        case GameManager::GameMode::AI:
            return "AI";
    }
    return "";
}

const char* PlayerStateName(GameManager::PlayerState state) {
    switch (state) {
        case GameManager::PlayerState::Menu:
            return "Menu";
        case GameManager::PlayerState::Queue:
            return "Queue";
        case GameManager::PlayerState::Game:
            return "Game";
    }
    return "";
}

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::Awake() {
    // Every controller reseeds, even one that is about to go.
    engine::Random::Shared().Seed(LocalTimeTicks());
    ClaimInstance();
}

void GameManager::Start() {
    board = BoardManager::instance;
    if (online_enabled)
        StartOnline();
    engine::Settings* settings =
        engine::Engine::HasActive() ? engine::Engine::Active().GetSettings() : nullptr;
    if ((settings != nullptr && !settings->HasKey("played_before")) || override_prefs) {
        FirstTimeSetup();
    }
    ToMenu();
}

void GameManager::StartOnline() {
    bool new_identity = false;
    if (!CheckId()) {
        CreateId();
        new_identity = true;
    }
    // The server's address is a stored setting; so is its port, for tests.
    std::string address = "127.0.0.1";
    float port = Client::kDefaultPort;
    if (engine::Engine::HasActive() && engine::Engine::Active().GetSettings() != nullptr) {
        const engine::Settings& settings = *engine::Engine::Active().GetSettings();
        address = settings.GetString("server_address", address);
        port = settings.GetFloat("server_port", port);
    }
    if (!(port >= 1 && port <= 65535 && port == static_cast<float>(static_cast<int>(port)))) {
        Log::Write("The stored server port is no port; using " +
                   std::to_string(Client::kDefaultPort));
        port = Client::kDefaultPort;
    }
    network = std::make_shared<NetworkManager>(
        uuid, address, static_cast<uint16_t>(port),
        [](const std::string& line) { Log::Write(line); }, RetryPolicy{},
        [](const std::string& line) { Log::Debug(line); });
    InvokeRepeating([this] { PollMessages(); }, 1.0, 0.5);
    if (new_identity)
        events.alias_wanted.Invoke();
}

// An unreadable file keeps its place: this run plays with an identity of its own.
bool GameManager::CheckId() {
    const std::string path = data_folder + "/id";
    std::string text;
    std::string error;
    switch (Identity::ReadFile(path, text, error)) {
        case Identity::ReadResult::Missing:
            return false;
        case Identity::ReadResult::Read:
            uuid = text;
            return true;
        case Identity::ReadResult::Unreadable:
            break;
    }
    Log::Write("Cannot read the identity file " + path + ": " + error +
               "; playing online without a stored identity");
    uuid = Identity::NewGuid();
    return true;
}

void GameManager::CreateId() {
    const std::string path = data_folder + "/id";
    Log::Debug(path);
    uuid = Identity::NewGuid();
    std::string error;
    if (!Identity::WriteFile(path, uuid, error)) {
        Log::Write("Cannot write the identity file " + path + ": " + error +
                   "; playing online without a stored identity");
    }
}

void GameManager::FirstTimeSetup() {
    events.rules_offered.Invoke();
    if (engine::Engine::HasActive() && engine::Engine::Active().GetSettings() != nullptr) {
        engine::Engine::Active().GetSettings()->SetString("played_before", "true");
    }
}

void GameManager::OnApplicationQuit() {
    if (network)
        network->Close();
}

void GameManager::TryAlias(const std::string& new_alias) {
    alias = new_alias;
    if (network) {
        alias_pending_ = true;  // offered again on a new connection until answered
        network->Register(new_alias);
    }
}

void GameManager::ToMenu() {
    ++match_serial_;
    DropHint();
    if (strong_)
        strong_->Stop();
    referee_.reset();
    events.board_removed.Invoke();
    if (board)
        board->ClearHistory();
    turn_counter = 0;
    state = PlayerState::Menu;
    player_team = -1;
}

void GameManager::ToSettings(const std::string& game_mode) {
    mode = ParseGameMode(game_mode);
    events.setup_wanted.Invoke();
}

void GameManager::ToGame(BoardPtr level, float ai_difficulty, int team) {
    if (level == nullptr || !board) {
        Log::Write("No board to start a match on");
        return;
    }
    ++match_serial_;
    DropHint();
    match_decided_ = false;
    win_reason = WinReason::Unspecified;
    opponent = {};
    opponent_stayed_away = false;
    // Nothing moves before the first turn begins (the dice may still be rolling).
    game_active = false;
    board->board = std::move(level);
    if (mode == GameMode::AI) {
        player_team = team > -1 ? team : engine::Random::Shared().Range(0, 2);
        SetupAI(ai_difficulty);
    }
    events.board_laid.Invoke();
    // After the visuals wrote the rule fixtures into the model: the referee plays on a copy.
    StartReferee(board->board, kAttackers);
    BeginJournal(ai_difficulty);
    // The roll ends in DiceComplete; with nobody to show it, the first turn begins now.
    if (team == -1 && mode == GameMode::AI && events.dice_rolling.ListenerCount() > 0) {
        events.dice_rolling.Invoke();
    } else {
        DiceComplete();
    }
    state = PlayerState::Game;
    events.match_shown.Invoke();
}

void GameManager::SetupAI(float difficulty) {
    ai_team = 1 - player_team;
    const auto [width, height] = board->GetDimensions();
    ai = std::make_shared<AI>(difficulty, width, height, *board);
    ai->def_bias = 1.0f;
    ai->atk_bias = 1.0f;
    ai->SetLog([](const std::string& line) { Log::Debug(line); });
    if (strong_)
        strong_->Stop();
    strong_ = ai_level > 0 ? std::make_unique<StrongOpponent>(StrongMoveTimeMs(ai_level)) : nullptr;
}

void GameManager::DiceComplete() {
    current_team = 0;
    game_active = true;
    // A continued match: its moves at once.
    if (!journal_.moves.empty())
        ShowPosition(journal_.moves.size());
    NewTurn();
    events.side_marked.Invoke(mode == GameMode::AI ? player_team : current_team);
}

void GameManager::StartReferee(const BoardPtr& start, int first_team) {
    referee_ = std::make_unique<RulesMatch>(Serialize::DeepClone(start), first_team);
}

void GameManager::NewTurn() {
    actions_left = 1;
    // The referee tested the side on turn when its turn began there.
    if (referee_ && !referee_->Active() && referee_->Reason() == WinReason::NoMove &&
        referee_->Winner() != current_team) {
        Log::Debug("No possible move, trapped and lost");
        TriggerWin(referee_->Winner(), WinReason::NoMove);
        return;
    }
    if (current_team == ai_team && mode == GameMode::AI) {
        Log::Debug("Running AI ...");
        RunAI();
    }
    if (!(turn_counter == 0 && mode == GameMode::AI))
        events.turn_announced.Invoke(current_team);
}

void GameManager::EndTurn() {
    current_team = (current_team + 1) % num_teams;
    NewTurn();
    turn_counter += 1;
}

void GameManager::ActionTaken(const Move& move) {
    DropHint();
    actions_left -= 1;
    board->AddToHistory(move, current_team);
    Referee(move);
    // Only the local player's own moves: a received move is never sent back.
    if (mode == GameMode::Online && current_team == player_team && network)
        network->MakeMove(move);
    if (actions_left <= 0 && game_active)
        EndTurn();
    JournalMove(move);
}

// The referee plays the move on its own board and decides every end of a match that a move
// brings; a side unable to move is taken up when its turn begins (NewTurn).
void GameManager::Referee(const Move& move) {
    if (!referee_)
        return;
    std::vector<MatchEvent> seen;
    if (const std::string refusal = referee_->Play(move, seen); !refusal.empty()) {
        Log::Write("The referee refused " + move.ToString() + ": " + refusal);
        return;
    }
    Judge(seen, true);
}

// `loser` gives up or is given up (resignation, the server's verdict): the referee records
// the win of the other side like any other.
void GameManager::Concede(int loser, WinReason reason, bool report) {
    if (referee_) {
        std::vector<MatchEvent> seen;
        referee_->Concede(loser, reason, seen);
        Judge(seen, report);
    }
    // With no referee, or one that found the match over before the board did (a side trapped
    // while the dice still roll), the concession decides it.
    Decide(1 - loser, reason, report);
}

void GameManager::Judge(const std::vector<MatchEvent>& seen, bool report) {
    for (const MatchEvent& event : seen) {
        if (event.type == MatchEventType::RepetitionWarning)
            events.repetition_warned.Invoke(event.team);
        // A side that cannot move loses as its turn begins (NewTurn), not before.
        if (event.type == MatchEventType::Won && event.reason != WinReason::NoMove)
            Decide(event.team, event.reason, report);
    }
}

void GameManager::TriggerWin(int team, WinReason reason) {
    Decide(team, reason, true);
}

void GameManager::Decide(int team, WinReason reason, bool report) {
    if (match_decided_)
        return;
    match_decided_ = true;
    ++match_serial_;
    DropHint();
    if (Journaled())
        ForgetSavedMatch();
    if (strong_)
        strong_->Stop();  // a resignation or a win while it thinks: its move is not wanted
    game_active = false;
    winning_team = team;
    win_reason = reason;
    if (report && mode == GameMode::Online && network)
        StartRoutine(ReportResult(network, team == player_team));
    events.decided.Invoke(winning_team, win_reason);
    Log::Debug("VICTORY! team:" + std::to_string(team));
}

void GameManager::Resign() {
    // Online, the one who presses is always the local player, whoever is on turn: resigning
    // during the opponent's turn must not claim a win.
    if (mode == GameMode::Online && (player_team == 0 || player_team == 1)) {
        Concede(player_team, WinReason::Resignation, true);
        return;
    }
    Concede(current_team, WinReason::Resignation, true);
}

std::string GameManager::GetTeamName(int team) const {
    return team >= 0 && team < static_cast<int>(team_names.size()) ? team_names[size_t(team)] : "";
}

bool GameManager::AllowInteraction() const {
    if (!game_active)
        return false;
    switch (mode) {
        case GameMode::Online:
            // A move made with no connection, or before the server's board is back, would
            // leave the two boards apart.
            return current_team == player_team && link_.up && !link_.awaiting_sync;
        case GameMode::AI:
            return current_team != ai_team;
        case GameMode::Local:
            return true;
    }
    return false;
}

// The search reads a snapshot of the rules and history made here, never the live board: the
// main thread may leave the match and install another board while it runs.
void GameManager::RunAI() {
    auto copy = std::make_shared<Tiles>(AI::CopyTiles(board->GetTiles()));
    auto rules = board->SearchSnapshot();
    ai->UseRules(*rules);
    const std::shared_ptr<AI> searcher = ai;
    awaiting_search_ = true;
    const int team = ai_team;
    const int serial = match_serial_;
    std::function<Move()> search = [searcher, copy, rules, team] {
        return searcher->GetMove(*copy, team);
    };
    if (strong_)
        search = strong_->PrepareSearch(*board, team);
    engine::Engine::Active().Tasks().Run<Move>(
        std::move(search),
        [this, serial](engine::TaskResult<Move> result) {
            OnSearchDone(serial, result.Ok(), result.Ok() ? *result.value : Move(), result.error);
        },
        engine::Ref<engine::Trackable>(this));
}

void GameManager::OnSearchDone(int serial, bool ok, const Move& found, const std::string& error) {
    if (serial != match_serial_ || !game_active || current_team != ai_team) {
        Log::Debug("Dropped the computer's move of a match that is over");
        return;
    }
    if (!awaiting_search_)
        return;
    awaiting_search_ = false;
    Move move = found;
    if (!ok) {
        // The match goes on with the first legal move rather than a turn that never ends.
        Log::Write("The computer's search failed: " + error);
        std::vector<Move> moves;
        GenerateMoves(*board, board->GetTiles(), ai_team, moves);
        if (moves.empty())
            return;
        move = moves.front();
    }
    events.move_to_replay.Invoke(move);
}

bool GameManager::ReceivedMoveAcceptable(const Move& move) const {
    return game_active && current_team != player_team &&
           CheckLegalMove(*board, move, current_team).empty();
}
