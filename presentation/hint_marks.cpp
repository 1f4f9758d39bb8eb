/*
 * Shows a hint as two marks under one container, driven by the match controller's events. A found
 * hint builds the container, and a dropped hint or a removed board takes it down.
 */
#include "presentation/hint_marks.h"

#include <tuple>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "match/game_manager.h"

namespace {

// Square (3, 4) gives (3.5, 4.5, 0).
engine::Vec3 Centre(const Tafl::Point& square) {
    return {static_cast<float>(square.x) + 0.5f, static_cast<float>(square.y) + 0.5f, 0};
}

}  // namespace

void HintMarks::Start() {
    GameManager* gm = GameManager::instance.Get();
    if (gm == nullptr)
        return;
    found_ = gm->events.hint_found.Subscribe([this](const Tafl::Move& move) { Show(move); });
    dropped_ = gm->events.hint_dropped.Subscribe([this] { Clear(); });
    removed_ = gm->events.board_removed.Subscribe([this] { Clear(); });
}

void HintMarks::Show(const Tafl::Move& move) {
    // The previous hint goes first, so marks_ refers to the one container on show.
    Clear();
    engine::Scene& scene = GetScene();
    engine::GameObject& marks = scene.CreateObject("Hint Squares");
    marks_ = marks;
    for (auto [mark, square, name] : {std::tuple{&from_mark, move.from, "Hint From"},
                                      std::tuple{&to_mark, move.to, "Hint To"}}) {
        // An unset template still yields a named, positioned object, just with nothing to draw.
        engine::GameObject& made = *mark ? scene.Instantiate(**mark, Centre(square), &marks)
                                         : scene.CreateObject(name, &marks);
        made.SetName(name);
        made.GetTransform().SetPosition(Centre(square));
    }
}

void HintMarks::Clear() {
    // Hidden at once, gone at the end of the frame.
    if (marks_) {
        marks_->SetActive(false);
        GetScene().Destroy(*marks_);
    }
    // Shown() returns null from here on, although the object lives until the frame ends.
    marks_ = {};
}
