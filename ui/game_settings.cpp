/*
 * Fills the set-up screen's controls from the map catalogue and the remembered choices, and turns
 * them back into a map, rules, difficulty, side and opponent for the match. Each time the screen
 * is shown, OnEnable fills the drop-down if that has not succeeded yet, loads the chosen map into
 * current, lays remembered custom rules over it and then locks or frees the rule toggles. The
 * toggles themselves hold the rules being edited; ToggleRules reads them whenever a preview, a
 * stored choice or the start of the match needs them. Begin hands the result to GameManager, and
 * OnDisable stores the choices.
 */
#include "ui/game_settings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "boards/components/maps.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "match/game_manager.h"
#include "ui/setup_choices.h"

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) {
        object->SetActive(shown);
    }
}

void SetOn(const engine::Ref<engine::Toggle>& toggle, bool on) {
    if (toggle) {
        toggle->SetIsOn(on);
    }
}

bool IsOn(const engine::Ref<engine::Toggle>& toggle, bool fallback) {
    return toggle ? toggle->IsOn() : fallback;
}

}  // namespace

// Splits 0.5 to 1 into four steps of 0.125: a slider at 0.6 gives a difficulty of 0.8, which is
// "Hard". The negated first test also sends NaN to "Beginner".
const char* DifficultyName(float ai_difficulty) {
    if (!(ai_difficulty >= 0.5f)) {
        return "Beginner";
    }
    if (ai_difficulty < 0.625f) {
        return "Easy";
    }
    if (ai_difficulty < 0.75f) {
        return "Normal";
    }
    return ai_difficulty < 0.875f ? "Hard" : "Expert";
}

void GameSettings::OnEnable() {
    if (!initiated) {
        Setup();
    }
    const bool vs_computer = GameManager::instance && GameManager::instance->isAI();
    Show(ai_settings, vs_computer);
    Show(team_settings, vs_computer);
    Show(opponent_settings, vs_computer);
    ShowDifficulty();
    SwitchPage(0);
    // The order matters: GetMap puts the map's own rules on the toggles, RecallRules overwrites
    // them with remembered custom ones, and ToggleCustom comes last because it sets whether the
    // toggles can be pressed and, with the switch off, restores the map's rules.
    GetMap();
    RecallRules();
    ToggleCustom();
}

void GameSettings::OnDisable() {
    // Nothing is stored before Setup has succeeded and a map is chosen, so closing early does not
    // write defaults over the remembered choices.
    if (!initiated || !current || !engine::Engine::HasActive()) {
        return;
    }
    engine::Settings* store = engine::Engine::Active().GetSettings();
    if (store == nullptr) {
        return;
    }
    SetupChoices choices;
    choices.map = current->name;
    choices.custom_rules = IsOn(custom, false);
    if (*choices.custom_rules) {
        choices.SetRules(ToggleRules());
    }
    // The untouched 0 lies below the slider's range of 0.5 to 1 and is left out of the choices.
    if (ai_difficulty >= 0.5f) {
        choices.difficulty = ai_difficulty;
    }
    choices.team = team;
    choices.opponent = ai_level;
    WriteSetupChoices(*store, choices);
}

SetupChoices GameSettings::Remembered() const {
    if (!engine::Engine::HasActive() || engine::Engine::Active().GetSettings() == nullptr) {
        return {};
    }
    return ReadSetupChoices(*engine::Engine::Active().GetSettings());
}

void GameSettings::Setup() {
    maps = Maps::instance;
    if (!maps || !map_dropdown || maps->GetMapNames().empty()) {
        // Shown before the catalogue exists: try again the next time.
        engine::Log::Write("GameSettings: no map catalogue yet");
        return;
    }
    const std::vector<std::string>& names = maps->GetMapNames();
    map_dropdown->AddOptions(names);
    const SetupChoices remembered = Remembered();
    int chosen = 0;
    if (remembered.map) {
        const auto found = std::find(names.begin(), names.end(), *remembered.map);
        if (found != names.end()) {
            chosen = static_cast<int>(found - names.begin());
        } else {
            engine::Log::Write("The map " + *remembered.map + " is gone; the first map is chosen");
        }
    }
    // Away and back, so the control reports a change of selection even with the first map.
    map_dropdown->SetValue(chosen == 0 ? 1 : 0);
    map_dropdown->SetValue(chosen);
    if (remembered.difficulty) {
        ai_difficulty = *remembered.difficulty;
        // The inverse of SetAiDifficulty: a remembered 0.75 puts the slider at 0.5. ai_difficulty
        // is already set, so no change needs reporting.
        if (difficulty_slider) {
            difficulty_slider->SetValueWithoutNotify((ai_difficulty - 0.5f) * 2);
        }
    }
    if (remembered.team) {
        team = *remembered.team;
    }
    if (remembered.opponent) {
        ai_level = *remembered.opponent;
    }
    initiated = true;
}

// Custom rules as they were left; without them the toggles keep the map's own rules.
void GameSettings::RecallRules() {
    const SetupChoices remembered = Remembered();
    if (!remembered.custom_rules) {
        return;
    }
    SetOn(custom, *remembered.custom_rules);
    if (*remembered.custom_rules) {
        // On opening, GetMap has just put the chosen map's rules on the toggles, and those are the
        // base for the remembered ones.
        SetRules(remembered.RulesOver(ToggleRules()));
    }
}

Tafl::Rules GameSettings::ToggleRules() const {
    // The map's rules are the starting point, so a toggle that is not set in the scene keeps the
    // map's value. With no map the defaults of Tafl::Rules stand in.
    Tafl::Rules rules = current ? current->rules : Tafl::Rules{};
    rules.enclosure = IsOn(enclosure, rules.enclosure);
    rules.weaponless_king = IsOn(weaponless_king, rules.weaponless_king);
    rules.shield_wall = IsOn(shield_wall, rules.shield_wall);
    rules.defenders_fort = IsOn(defenders_fort, rules.defenders_fort);
    rules.kings_throne = IsOn(kings_throne, rules.kings_throne);
    rules.corner_exit = IsOn(corner_exit, rules.corner_exit);
    return rules;
}

void GameSettings::SwitchPage(int page) {
    Show(map_ui, page == 0);
    Show(advanced_ui, page != 0);
}

void GameSettings::GetMap() {
    if (!maps || !map_dropdown || map_dropdown->Options().empty()) {
        return;
    }
    const std::string name = map_dropdown->CaptionText();
    Tafl::BoardPtr chosen = maps->GetMap(name);
    if (!chosen) {
        engine::Log::Write("No map named " + name);
        return;
    }
    // Replaced only once the lookup has succeeded, so an unknown name keeps the previous map. This
    // must precede SetRules, whose preview is looked up by current->name.
    current = std::move(chosen);
    SetRules(current->rules);
    if (map_size) {
        map_size->text = std::to_string(current->width) + " x " + std::to_string(current->height);
    }
}

void GameSettings::ShowPreview() {
    if (setting_rules_ || !map_preview || !maps || !current) {
        return;
    }
    const std::shared_ptr<engine::Texture> image = maps->GetPreview(current->name, ToggleRules());
    if (!image) {
        map_preview->sprite.reset();
    } else if (!map_preview->sprite || map_preview->sprite->texture != image) {
        map_preview->sprite =
            engine::Sprite::Create(image, {0, 0, image->Width(), image->Height()}, {0.5f, 0.5f});
    }
}

void GameSettings::SetRules(const Tafl::Rules& rules) {
    // One preview for the six, not one per toggle on the way.
    setting_rules_ = true;
    SetOn(enclosure, rules.enclosure);
    SetOn(weaponless_king, rules.weaponless_king);
    SetOn(shield_wall, rules.shield_wall);
    SetOn(defenders_fort, rules.defenders_fort);
    SetOn(kings_throne, rules.kings_throne);
    SetOn(corner_exit, rules.corner_exit);
    setting_rules_ = false;
    ShowPreview();
}

void GameSettings::ToggleCustom() {
    const bool on = IsOn(custom, false);
    for (const engine::Ref<engine::Toggle>* toggle :
         {&enclosure, &weaponless_king, &shield_wall, &defenders_fort, &kings_throne,
          &corner_exit}) {
        if (*toggle) {
            (*toggle)->interactable = on;
        }
    }
    // Switching custom rules off discards the edits: the toggles go back to the rules held in
    // current.
    if (!on && current) {
        SetRules(current->rules);
    }
}

void GameSettings::SetAiDifficulty(float value) {
    ai_difficulty = 0.5f + value * 0.5f;
    ShowDifficulty();
}

void GameSettings::ShowDifficulty() {
    if (difficulty_level) {
        // The opponent level outranks the slider: with ai_level 2 the label reads "Master"
        // whatever ai_difficulty is.
        difficulty_level->text = ai_level == 1   ? "Strong"
                                 : ai_level == 2 ? "Master"
                                                 : DifficultyName(ai_difficulty);
    }
}

void GameSettings::SetTeam(int _team) {
    team = _team - 1;
}

void GameSettings::SetAiLevel(int level) {
    ai_level = std::clamp(level, 0, 2);
    ShowDifficulty();
}

void GameSettings::Begin() {
    if (!current) {
        engine::Log::Write("GameSettings: no map chosen");
        return;
    }
    // Written into current before ToGame receives it, so the match gets the rules the toggles
    // show.
    current->rules = ToggleRules();
    if (GameManager::instance) {
        GameManager::instance->ai_level = ai_level;
        GameManager::instance->ToGame(current, ai_difficulty, team);
    }
    GetGameObject().SetActive(false);
}
