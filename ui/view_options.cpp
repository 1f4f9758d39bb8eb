/*
 * Carries the player's display choices from the settings store to the board. At start the saved
 * flags are read, the toggles are matched to them and the result is applied; later each setter
 * updates its flag, saves it and goes through the same Apply, so both routes end in the same
 * state.
 */
#include "ui/view_options.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/settings.h"
#include "engine/core/sprite_renderer.h"
#include "engine/ui/toggle.h"
#include "match/game_manager.h"
#include "presentation/board_coordinates.h"
#include "presentation/last_move_marks.h"
#include "presentation/visuals_manager.h"

namespace {

// Null while no engine is active, so callers must check the result.
engine::Settings* Store() {
    return engine::Engine::HasActive() ? engine::Engine::Active().GetSettings() : nullptr;
}

// Flags are stored as floats, 1 or 0, and Start reads any nonzero value as on. Without a store the
// choice lasts only as long as the component.
void Keep(const char* key, bool on) {
    if (engine::Settings* store = Store())
        store->SetFloat(key, on ? 1.0f : 0.0f);
}

void Colour(const engine::Ref<engine::GameObject>& mark, engine::Color c) {
    if (!mark)
        return;
    if (auto* r = mark->GetComponentInChildren<engine::SpriteRenderer>(true))
        r->color = c;
}

}  // namespace

void ApplyBoardColours(const BoardColours& colours, LastMoveMarks* marks) {
    if (GameManager::instance)
        GameManager::instance->team_colors = colours.teams;
    if (VisualsManager::instance) {
        VisualsManager::instance->SetTeamColors();
        VisualsManager::instance->SetMarkerTint(colours.markers);
    }
    if (marks != nullptr) {
        Colour(marks->from_mark, colours.last_move);
        Colour(marks->to_mark, colours.last_move);
    }
}

// Without a store the member defaults stand: coordinates on, standard palette.
void ViewOptions::Start() {
    if (const engine::Settings* store = Store()) {
        coordinates_on_ = store->GetFloat(kCoordinatesKey, 1) != 0;
        colour_blind_on_ = store->GetFloat(kColourBlindKey, 0) != 0;
    }
    // Setting the toggle silently keeps its bound setter from saving and applying again during
    // start-up.
    if (coordinates_toggle)
        coordinates_toggle->SetIsOnWithoutNotify(coordinates_on_);
    if (colour_blind_toggle)
        colour_blind_toggle->SetIsOnWithoutNotify(colour_blind_on_);
    Apply();
}

void ViewOptions::SetCoordinates(bool on) {
    coordinates_on_ = on;
    Keep(kCoordinatesKey, on);
    Apply();
}

void ViewOptions::SetColourBlind(bool on) {
    colour_blind_on_ = on;
    Keep(kColourBlindKey, on);
    Apply();
}

// Reapplies both choices whichever one changed.
void ViewOptions::Apply() {
    if (coordinates)
        coordinates->shown = coordinates_on_;
    ApplyBoardColours(Colours(), marks.Get());
}
