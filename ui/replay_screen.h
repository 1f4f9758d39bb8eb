#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "boards/game_record.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Label;
}
class LastMoveMarks;
class MoveListView;

// A saved match shown on the board move by move: to the start, back, forward, to the end, a
// tap in the move list to jump to that move, and autoplay, which steps on every
// `autoplay_interval` seconds and stops at the last move. No match runs: the board is laid
// again for every position and the last move's squares are marked. Keys: Left and Right step,
// Home and End go to the start and the end, Space plays or pauses, Escape closes. Sits on the
// screen's own object, which Open shows and Close hides (showing the menu again).
class ReplayScreen : public engine::Component {
  public:
    // Set in the scene.
    engine::Ref<MoveListView> list;
    engine::Ref<LastMoveMarks> marks;
    engine::Ref<engine::Label> title;     // the map, who played, the result
    engine::Ref<engine::Label> position;  // "Move 12 of 40"
    engine::Ref<engine::Label> play_caption;
    engine::Ref<engine::GameObject> menu;  // shown again by Close
    float autoplay_interval = 1.0f;

    // Reads and checks the record at `path` (its map beside it or among `maps_dir`'s built-in
    // ones) and shows its start. False with `error` set, and nothing shown, when it cannot.
    bool Open(const std::string& path, const std::string& maps_dir, std::string* error);
    // The position after `played` moves (at most all of them).
    void Show(size_t played);
    void First() { Show(0); }
    void Previous() { Show(shown_ > 0 ? shown_ - 1 : 0); }
    void Next() { Show(shown_ + 1); }
    void Last() { Show(Count()); }
    void SetAutoplay(bool on);
    void ToggleAutoplay() { SetAutoplay(!autoplay_); }
    bool Autoplaying() const { return autoplay_; }
    void Close();

    size_t Shown() const { return shown_; }
    size_t Count() const { return record_.moves.size(); }

  protected:
    void Update() override;

  private:
    std::string Title() const;

    GameRecord::Record record_;
    Tafl::BoardPtr start_;
    std::vector<std::string> texts_;
    size_t shown_ = 0;
    bool autoplay_ = false;
    double next_step_ = 0;
};
