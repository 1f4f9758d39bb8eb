/*
 * Lists the record files of a folder a page at a time and hands a picked one to the replay screen.
 * Refresh settles the two folders, reloads the file list and goes back to the first page. Page and
 * Pick then work by index on that same list, and ShowPage turns the list and first_ into what the
 * entries display, reading the shown files from disk again on each call.
 */
#include "ui/saved_games.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "boards/game_record.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/keys.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "ui/replay_screen.h"

namespace fs = std::filesystem;

namespace {

// "Brandubh, Defender wins" or why the record cannot be read.
std::string Summary(const std::string& path) {
    // A file that does not open leaves the text empty, so it is Parse that decides what the entry
    // says about it.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    try {
        const GameRecord::Record record = GameRecord::Parse(text.str());
        const std::string result = record.Value("Result");
        std::string line = record.Value("Map") + ", " + std::to_string(record.moves.size()) +
                           (record.moves.size() == 1 ? " move" : " moves");
        if (!result.empty())
            line += ", " + (result == GameRecord::kUnfinished ? std::string("unfinished") : result);
        return line;
    } catch (const std::exception& e) {
        return std::string("cannot be read: ") + e.what();
    }
}

}  // namespace

void SavedGames::Refresh() {
    // Both folders are looked up only while empty, so a value found once is kept for later
    // refreshes.
    if (folder.empty() && GameManager::instance && !GameManager::instance->data_folder.empty())
        folder = (fs::path(GameManager::instance->data_folder) / "games").string();
    if (maps_dir.empty() && engine::Engine::HasActive())
        maps_dir = engine::Engine::Active().GetResources().AssetsRoot() + "/maps";
    files_ = folder.empty() ? std::vector<std::string>{} : GameRecord::RecordFiles(folder);
    first_ = 0;
    if (status)
        status->text =
            files_.empty() ? "No saved games yet: a finished match offers Save game." : "";
    ShowPage();
}

void SavedGames::Page(int delta) {
    const int per_page = static_cast<int>(entries.size());
    // Subtracting one keeps a full last page from adding an empty one: 8 files at 4 entries end on
    // page 1, 9 files on page 2.
    const int last = files_.empty() ? 0 : (static_cast<int>(files_.size()) - 1) / per_page;
    // first_ is a file index, so it is turned into a page number, moved, clamped and turned back:
    // from 4 with 4 entries, one page on gives 8.
    first_ = std::clamp(first_ / std::max(1, per_page) + delta, 0, last) * per_page;
    ShowPage();
}

void SavedGames::Pick(int entry) {
    // The entry is a position on the page; with first_ at 8, entry 1 is file 9.
    const int index = first_ + entry;
    if (entry < 0 || index >= static_cast<int>(files_.size()) || !replay)
        return;
    const std::string& path = files_[static_cast<size_t>(index)];
    std::string error;
    // On a refusal the panel stays open, since the reason is written on its own status line.
    if (!replay->Open(path, maps_dir, &error)) {
        if (status)
            status->text = fs::path(path).filename().string() + ": " + error;
        return;
    }
    Close();
}

void SavedGames::Update() {
    if (engine::Input::KeyDown(engine::keys::kEscape))
        Close();
}

void SavedGames::Close() {
    GetGameObject().SetActive(false);
}

void SavedGames::ShowPage() {
    // Both turners stay up on the first and last page too; Page clamps a step beyond the ends.
    const bool pages = files_.size() > entries.size();
    if (previous)
        previous->SetActive(pages);
    if (next)
        next->SetActive(pages);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t index = static_cast<size_t>(first_) + i;
        const Entry& entry = entries[i];
        const bool shown = index < files_.size();
        if (entry.object)
            entry.object->SetActive(shown);
        if (!shown)
            continue;
        if (entry.name)
            entry.name->text = fs::path(files_[index]).stem().string();
        if (entry.detail)
            entry.detail->text = Summary(files_[index]);
    }
}
