// The match in progress saved after every move and continued from the menu, undo and redo,
// and the finished match kept as a game record.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "boards/components/maps.h"
#include "boards/serialize.h"
#include "engine/base/atomic_file.h"
#include "engine/core/log.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "rules/rules_match.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {

// A file that cannot be opened gives an empty text instead of an error, which ParseMatchSave then
// refuses as not a saved match.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "2026-12-24-153012", with "-2", "-3" ... after it when a record of that second exists.
std::string RecordStamp(const fs::path& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
    std::string stamp = text;
    std::error_code ec;
    // The suffix goes on the bare time, not on the last stamp tried: with the plain and the "-2"
    // record present the result ends in "-3", not in "-2-3". An error from exists counts as a free
    // name and ends the loop.
    for (int n = 2; fs::exists(folder / (stamp + ".txt"), ec); ++n)
        stamp = text + ("-" + std::to_string(n));
    return stamp;
}

// "0.75": the computer's difficulty, 0.5 to 1.
std::string LevelText(float difficulty) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(difficulty));
    return text;
}

}  // namespace

// An empty path means that no match is kept on disk; saving, reading and forgetting test for it
// before they touch a file.
std::string GameManager::SavePath() const {
    return data_folder.empty() || !save_matches ? ""
                                                : (fs::path(data_folder) / "match.json").string();
}

bool GameManager::Journaled() const {
    return (mode == GameMode::AI || mode == GameMode::Local) && journal_.start != nullptr;
}

// The old redo steps and journal go before the mode is tested, so a match of another mode cannot
// save or undo the moves of the one before it.
void GameManager::BeginJournal(float difficulty) {
    redo_.clear();
    journal_ = {};
    if (mode != GameMode::AI && mode != GameMode::Local)
        return;
    journal_.mode = GameModeName(mode);
    journal_.difficulty = difficulty;
    journal_.player_team = mode == GameMode::AI ? player_team : -1;
    // A clone of its own, because the live board changes as moves are played while each replay
    // begins from this position.
    journal_.start = Serialize::DeepClone(board->board);
    // Takes the moves ContinueMatch left here and empties the member, so the next new match does
    // not begin with them.
    journal_.moves = std::exchange(resume_moves_, {});
    SaveMatch();
}

void GameManager::JournalMove(const Tafl::Move& move) {
    if (!Journaled())
        return;
    journal_.moves.push_back(move);
    // A newly played move starts another line of play, which the undone moves no longer fit.
    redo_.clear();
    // A decided match is not written: ParseMatchSave would refuse it as over.
    if (!match_decided_)
        SaveMatch();
}

void GameManager::SaveMatch() {
    if (!Journaled() || SavePath().empty())
        return;
    std::string error;
    if (!engine::WriteFileAtomically(SavePath(), MatchSaveText(journal_), &error, true))
        Log::Write("Cannot save the match to " + SavePath() + ": " + error);
}

void GameManager::ForgetSavedMatch() {
    if (SavePath().empty())
        return;
    std::error_code ec;
    fs::remove(SavePath(), ec);
}

// Gives nothing both when there is no save and when it cannot be parsed. In the second case the
// file is moved aside, so the next call simply finds none.
std::optional<MatchJournal> GameManager::ReadSavedMatch() {
    std::error_code ec;
    if (SavePath().empty() || !fs::exists(SavePath(), ec))
        return std::nullopt;
    const std::string text = ReadText(SavePath());
    try {
        return ParseMatchSave(text);
    } catch (const std::exception& e) {
        // Kept for a look, out of the way of the next save.
        const std::string kept = SavePath() + ".damaged";
        std::string error;
        engine::WriteFileAtomically(kept, text, &error);
        fs::remove(SavePath(), ec);
        Log::Write("The saved match " + SavePath() + " cannot be continued (" + e.what() +
                   "); kept as " + kept);
        return std::nullopt;
    }
}

// Parses the whole save and replays its moves, so a file that merely exists is not enough. A
// damaged one is moved aside here too.
bool GameManager::HasSavedMatch() {
    return ReadSavedMatch().has_value();
}

bool GameManager::ContinueMatch() {
    std::optional<MatchJournal> save = ReadSavedMatch();
    if (!save) {
        Log::Write("No saved match to continue");
        return false;
    }
    // BeginJournal reads the mode and resume_moves_, so both are set before the match is started.
    mode = save->mode == "AI" ? GameMode::AI : GameMode::Local;
    resume_moves_ = std::move(save->moves);
    ToGame(save->start, save->difficulty, save->player_team < 0 ? 0 : save->player_team);
    return true;
}

// Rebuilds the whole match state from the journal's start and its first `count` moves, instead of
// taking moves back one by one. Undo and Redo both end here, so captures and repetition counts
// need no reverse operation.
void GameManager::ShowPosition(size_t count) {
    ++match_serial_;  // a search or a replay under way is dropped
    DropHint();
    if (awaiting_search_ && mode == GameMode::AI) {
        // The dropped search ends soon on the old opponent; the next one gets its own.
        ai->Stop();
        SetupAI(journal_.difficulty);
    }
    awaiting_search_ = false;
    const GameRecord::Replay position = journal_.Position(count);
    // Cuts the journal to the moves really replayed; Undo must therefore copy the later ones
    // before calling.
    journal_.moves.resize(position.played);
    board->board = position.board;
    board->ClearHistory();
    // Attackers move first, so even indexes belong to team 0 and odd ones to team 1: three moves
    // are entered for teams 0, 1, 0.
    for (size_t i = 0; i < journal_.moves.size(); ++i)
        board->AddToHistory(journal_.moves[i], static_cast<int>(i % 2));
    // The referee replays the same moves, so its repetition count is the board's.
    StartReferee(journal_.start, Tafl::kAttackers);
    std::vector<Tafl::MatchEvent> seen;
    for (const Tafl::Move& move : journal_.moves)
        referee_->Play(move, seen);
    // Against the computer the player's own pieces are marked whoever is on turn; in a local match
    // those of the side on turn.
    events.board_relaid.Invoke(mode == GameMode::AI ? player_team : position.current_team);
    current_team = position.current_team;
    turn_counter = static_cast<int>(journal_.moves.size());
    actions_left = 1;
}

// Against the computer an undo must end with the player on turn. With ai_team 1 and four moves, k
// stops at 3 and 2 moves go; with three moves, the answer still pending, only 1 goes. If the
// computer's opening is the sole move, k reaches 0 and nothing can be undone.
size_t GameManager::UndoCount() const {
    const size_t n = journal_.moves.size();
    if (mode == GameMode::Local)
        return n > 0 ? 1 : 0;
    // The computer's answers, then the player's move before them.
    size_t k = n;
    while (k > 0 && static_cast<int>((k - 1) % 2) == ai_team)
        --k;
    return k == 0 ? 0 : n - k + 1;
}

// A computer's search under way is no obstacle, since ShowPosition stops it and drops its answer.
bool GameManager::CanUndo() const {
    return Journaled() && state == PlayerState::Game && game_active && !match_decided_ &&
           UndoCount() > 0;
}

bool GameManager::CanRedo() const {
    return Journaled() && state == PlayerState::Game && game_active && !match_decided_ &&
           !redo_.empty();
}

void GameManager::Undo() {
    if (!CanUndo())
        return;
    const size_t keep = journal_.moves.size() - UndoCount();
    // The moves taken back together form one redo step. With six moves and an UndoCount of 2,
    // `keep` is 4 and the last two come back by a single Redo.
    redo_.emplace_back(journal_.moves.begin() + static_cast<long>(keep), journal_.moves.end());
    ShowPosition(keep);
    // Saved after the cut, so a continued match starts from the shortened journal; the redo steps
    // are not part of the save.
    SaveMatch();
    NewTurn();
}

void GameManager::Redo() {
    if (!CanRedo())
        return;
    std::vector<Tafl::Move> moves = std::move(redo_.back());
    redo_.pop_back();
    // Appended directly, because JournalMove would clear the redo steps that remain.
    journal_.moves.insert(journal_.moves.end(), moves.begin(), moves.end());
    ShowPosition(journal_.moves.size());
    SaveMatch();
    NewTurn();
}

// Returns the record's path, or an empty text when nothing was written. It depends on data_folder
// alone, so records are kept even with save_matches off.
std::string GameManager::SaveGameRecord() {
    if (!Journaled() || data_folder.empty())
        return "";
    GameRecord::Record record = journal_.AsRecord();
    const GameRecord::Replay played = journal_.Position();
    // AsRecord leaves the captures empty; the replay supplies them.
    record.moves = GameRecord::MovesWithCaptures(journal_.moves, played.captures);
    const fs::path folder = fs::path(data_folder) / "games";
    // One stamp names both files, so a custom board and its record can be matched by name.
    const std::string stamp = RecordStamp(folder);
    std::string map = journal_.start->name;
    if (!Maps::instance || Maps::instance->GetMap(map) == nullptr) {
        // Not a built-in map: its board goes beside the record.
        map = stamp + ".board.json";
        try {
            std::error_code ec;
            fs::create_directories(folder, ec);
            Serialize::SaveBoard((folder / map).string(), *journal_.start, false);
        } catch (const std::exception& e) {
            Log::Write("Cannot save the game's board to " + (folder / map).string() + ": " +
                       e.what());
            return "";
        }
    }
    record.Set("Map", map);
    record.Set("Rules", GameRecord::RulesText(journal_.start->rules));
    record.Set("Date", GameRecord::Today());
    const bool vs = mode == GameMode::AI;
    // Against the computer with player_team 1, the attacker is "Computer" and the defender
    // "Player"; a local match has "Player 1" and "Player 2".
    record.Set("Attacker", vs && player_team != 0 ? "Computer" : vs ? "Player" : "Player 1");
    record.Set("Defender", vs && player_team != 1 ? "Computer" : vs ? "Player" : "Player 2");
    record.Set("Mode", journal_.mode);
    if (vs)
        record.Set("Level", LevelText(journal_.difficulty));
    record.Set("Result", !match_decided_     ? GameRecord::kUnfinished
                         : winning_team == 0 ? GameRecord::kAttackerWins
                                             : GameRecord::kDefenderWins);
    // Teams are 0 and 1, so 1 - winning_team is the loser, whom some of the reasons name.
    if (match_decided_)
        record.Set("Termination", ResultReason(win_reason, GetTeamName(1 - winning_team)));
    const std::string path = (folder / (stamp + ".txt")).string();
    std::string error;
    if (!engine::WriteFileAtomically(path, GameRecord::Write(record), &error, true)) {
        Log::Write("Cannot save the game to " + path + ": " + error);
        return "";
    }
    return path;
}
