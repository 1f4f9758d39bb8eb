#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "rules/board.h"
#include "ui/setup_choices.h"

namespace engine {
class Dropdown;
class GameObject;
class Image;
class Label;
class Slider;
class Toggle;
}  // namespace engine
class Maps;

// The set-up screen shown between choosing a game mode and the start of a match: the map page
// (map drop-down, preview, size) with the difficulty and side groups of a match against the
// computer, and the rules page (the custom-rules switch and the six rule toggles).
//
// Sits on the screen's own object: every time that object is shown the screen refreshes
// itself (the drop-down is filled once, from the catalogue), and the choices are remembered
// between runs: the map, the custom rules, the difficulty, the side and the opponent (the
// standard one or a level of the strong engine). The scene binds the
// controls: the drop-down's change to GetMap, the switch to ToggleCustom, the rule toggles to
// ShowPreview, the slider to SetAiDifficulty, the side choice to SetTeam, the opponent choice
// to SetAiLevel, the start button to Begin.
class GameSettings : public engine::Component {
  public:
    // Set in the scene.
    engine::Ref<engine::Dropdown> map_dropdown;
    engine::Ref<engine::Label> map_size;
    engine::Ref<engine::Image> map_preview;
    engine::Ref<engine::GameObject> map_ui;
    engine::Ref<engine::GameObject> ai_settings;
    engine::Ref<engine::GameObject> team_settings;
    engine::Ref<engine::GameObject> opponent_settings;
    engine::Ref<engine::GameObject> advanced_ui;
    engine::Ref<engine::Toggle> custom;
    engine::Ref<engine::Toggle> enclosure;
    engine::Ref<engine::Toggle> weaponless_king;
    engine::Ref<engine::Toggle> shield_wall;
    engine::Ref<engine::Toggle> defenders_fort;
    engine::Ref<engine::Toggle> kings_throne;
    engine::Ref<engine::Toggle> corner_exit;
    engine::Ref<engine::Slider> difficulty_slider;
    // Names the level the match will be played at (DifficultyName).
    engine::Ref<engine::Label> difficulty_level;

    engine::Ref<Maps> maps;
    // The chosen map: a private copy, which the match is played on.
    Tafl::BoardPtr current;
    float ai_difficulty = 0;
    // -1 drawn at random, 0 attackers, 1 defenders.
    int team = -1;
    // 0 the standard opponent at ai_difficulty, 1 "Strong", 2 "Master" (GameManager::ai_level).
    int ai_level = 0;
    bool initiated = false;

    // 0: the map page; anything else: the rules page.
    void SwitchPage(int page);
    void GetMap();
    void SetRules(const Tafl::Rules& rules);
    // The chosen map as the throne and corner-exit toggles would lay it out.
    void ShowPreview();
    void ToggleCustom();
    // A control value from 0 to 1 gives a difficulty from 0.5 to 1.
    void SetAiDifficulty(float value);
    // Control entry 0 random, 1 attackers, 2 defenders.
    void SetTeam(int _team);
    // Control entry 0 the standard opponent, 1 "Strong", 2 "Master".
    void SetAiLevel(int level);
    void Begin();

  protected:
    void OnEnable() override;
    // The choices are remembered when the screen closes (SetupChoices).
    void OnDisable() override;

  private:
    void Setup();
    void RecallRules();
    void ShowDifficulty();
    // The six toggles as rules.
    Tafl::Rules ToggleRules() const;
    SetupChoices Remembered() const;

    bool setting_rules_ = false;
};

// The level a difficulty plays at, as the set-up screen names it. Slider 0-0.25 (difficulty
// 0.5-0.625) "Easy", 0.25-0.5 "Normal", 0.5-0.75 "Hard", 0.75-1 (0.875-1) "Expert"; below 0.5,
// the untouched slider's 0, the computer moves at random: "Beginner".
const char* DifficultyName(float ai_difficulty);
