/*
 * Plays back a recorded match by computing the position after a given number of moves and laying
 * that board afresh. Open parses and checks the file, swaps it in and shows position 0; stepping,
 * jumping and autoplay all lead to Show, which updates the board, marks, list and caption
 * together. shown_ is the shared position that stepping counts from. Close removes the board, lets
 * the marks follow again, deactivates the camera controller and returns to the menu.
 */
#include "ui/replay_screen.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/keys.h"
#include "engine/core/time.h"
#include "engine/ui/label.h"
#include "presentation/camera_controller.h"
#include "presentation/creator.h"
#include "presentation/last_move_marks.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "rules/notation.h"
#include "ui/move_list_view.h"

namespace {

// The board of one position, laid as a match lays it, without a match.
void Lay(const Tafl::BoardPtr& board) {
    if (!BoardManager::instance || !Creator::instance)
        return;
    // RemoveBoard runs while BoardManager still holds the old position, and SpawnBoard only once
    // the new one is in place.
    Creator::instance->RemoveBoard();
    BoardManager::instance->board = board;
    Creator::instance->SpawnBoard();
    if (VisualsManager::instance)
        VisualsManager::instance->SetTeamColors();
}

}  // namespace

bool ReplayScreen::Open(const std::string& path, const std::string& maps_dir, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        GameRecord::Record record = GameRecord::Parse(text.str());
        const std::string folder = std::filesystem::path(path).parent_path().string();
        Tafl::BoardPtr start = GameRecord::StartBoard(record, folder, maps_dir);
        // Every move checked once, so stepping through never meets a refused one; the list
        // writes what each move took, whether or not the record did.
        const GameRecord::Replay all = GameRecord::Play(record, start);
        std::vector<Tafl::Move> moves;
        for (const GameRecord::RecordMove& m : record.moves)
            moves.push_back(m.move);
        record.moves = GameRecord::MovesWithCaptures(moves, all.captures);
        // record_ and start_ change only after the steps that can refuse the file have succeeded,
        // so a failed Open leaves the previous ones in place.
        record_ = std::move(record);
        start_ = std::move(start);
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
    texts_.clear();
    for (const GameRecord::RecordMove& m : record_.moves)
        texts_.push_back(Notation::MoveNotation(m.move, m.captures));
    if (menu)
        menu->SetActive(false);
    GetGameObject().SetActive(true);
    if (title)
        title->text = Title();
    if (marks)
        marks->SetFollow(false);
    // No position has this number, so Show(0) below is not skipped as already shown, even when the
    // last replay was left at 0.
    shown_ = SIZE_MAX;
    autoplay_ = false;
    Show(0);
    if (CameraController::instance)
        CameraController::instance->Activate();
    return true;
}

void ReplayScreen::Show(size_t played) {
    played = std::min(played, Count());
    if (played == shown_ || !start_)
        return;
    shown_ = played;
    // Each position is played from the start again, so stepping back needs no undoing of moves or
    // captures.
    Lay(GameRecord::Play(record_, start_, played).board);
    if (marks) {
        if (played > 0)
            marks->Mark(record_.moves[played - 1].move);
        else
            marks->Clear();
    }
    // After 3 moves the marked index is 2; at the start it is -1, which marks none.
    if (list)
        list->SetMoves(texts_, static_cast<int>(played) - 1);
    if (position)
        position->text = "Move " + std::to_string(played) + " of " + std::to_string(Count());
    if (played == Count())
        SetAutoplay(false);
}

void ReplayScreen::SetAutoplay(bool on) {
    // At the last move autoplay stays off. Otherwise its first step comes a full interval from
    // now, not at once.
    autoplay_ = on && shown_ < Count();
    next_step_ = engine::Time::Seconds() + autoplay_interval;
    if (play_caption)
        play_caption->text = autoplay_ ? "Pause" : "Play";
}

void ReplayScreen::Update() {
    using namespace engine::keys;
    const auto key = [](int32_t k) { return engine::Input::KeyDown(k); };
    if (key(kEscape)) {
        Close();
        return;
    }
    if (key(kLeft))
        Previous();
    if (key(kRight))
        Next();
    if (key(kHome))
        First();
    if (key(kEnd))
        Last();
    if (key(kSpace))
        ToggleAutoplay();
    if (autoplay_ && engine::Time::Seconds() >= next_step_) {
        // Counted from now rather than from the missed moment, so a late frame makes one step
        // instead of several to catch up.
        next_step_ = engine::Time::Seconds() + autoplay_interval;
        Next();
    }
}

void ReplayScreen::Close() {
    SetAutoplay(false);
    if (Creator::instance)
        Creator::instance->RemoveBoard();
    if (marks)
        marks->SetFollow(true);
    if (CameraController::instance)
        CameraController::instance->Deactivate();
    GetGameObject().SetActive(false);
    if (menu)
        menu->SetActive(true);
    // Without a start board Show does nothing until the next successful Open.
    start_ = nullptr;
}

std::string ReplayScreen::Title() const {
    std::string line = record_.Value("Map");
    if (record_.Has("Attacker") || record_.Has("Defender"))
        line += "\n" + record_.Value("Attacker") + " against " + record_.Value("Defender");
    const std::string result = record_.Value("Result");
    if (!result.empty())
        line += "\n" + (result == GameRecord::kUnfinished ? std::string("Not finished") : result);
    return line;
}
