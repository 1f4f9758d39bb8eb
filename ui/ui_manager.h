#pragma once

#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/gfx/color.h"
#include "match/win_reason.h"

namespace engine {
struct Sprite;
class Animator;
class Image;
class Label;
}  // namespace engine
class GameManager;
class SoundManager;

// The screens and dialogs: menu and game screens, the waiting overlay, the panels (alias,
// rules, set-up, resign, options), the dice roll, the turn, repetition and result banners.
//
// It decides nothing about the match: the match controller calls it at fixed points, and it
// calls back at three (the dice finished, the result left, an alias entered). The scene
// assigns every object below and binds the controls to the operations. Keep this component on
// an object that stays active: its timed effects are routines owned by it.
class UIManager : public engine::Singleton<UIManager> {
  public:
    engine::Ref<GameManager> gm;
    engine::Ref<SoundManager> sm;

    // Set in the scene.
    engine::Ref<engine::GameObject> gameUI, menuUI, loading, aliasUI, rulesUI, settingsUI,
        click_capture, resignUI, dice, game_finished, repetition, team_turn, options, mod_yes_no,
        mod_text;
    engine::Ref<engine::Label> alias_text, game_result, repetition_text, loading_text,
        team_turn_text, music_vol, sfx_vol;
    // Under the result: why the match ended; the label of its Save game button.
    engine::Ref<engine::Label> game_reason, save_game_text;
    std::shared_ptr<engine::Sprite> dice_attacker, dice_defender, dice_default;
    // Online: the retry controls beside the waiting overlay's and the alias panel's cancel, the
    // alias panel's line about the connection, and the opponent's label on the game screen.
    engine::Ref<engine::GameObject> loading_retry, alias_retry, opponentUI;
    engine::Ref<engine::Label> alias_status, opponent_name, opponent_note;
    std::string secret_txt;
    engine::Color gold{0.8490566f, 0.6577172f, 0.1802243f, 1};
    engine::Color red{0.9245283f, 0.386472f, 0.3183517f, 1};

    void InGame();
    void Loading(const std::string& text);
    void LoadingFinished(bool cancelled);
    void RollDice();
    void SetDiceResult();
    engine::Routine SetTeamText(int team);
    engine::Routine RepetitionWarning();
    // The result stays over the final board until the player presses its Menu button.
    void ShowFinish(int winner, WinReason reason = WinReason::Unspecified);
    // The result's Save game button: the match as a game record in the data folder's games/.
    void SaveGame();
    // Whether a dialog or panel is open over the screens.
    bool DialogOpen() const;
    // The result's Menu button: back to the menu (HideFinish).
    void ReturnToMenu();
    bool ResultShown() const;
    void ShowAliasUI();
    void AliasUpdate(const std::string& alias, bool registered);
    void PopupRules();
    void ToggleSettings(bool enabled);
    void ToggleResign(bool enabled);
    void ToggleOptions(bool enabled);
    void ToggleRules(bool enabled);
    void HideModals();
    void PopupSecret();
    void TryAlias();
    void SetMusicVolume(float percent);
    void SetSFXVolume(float percent);
    // The Escape key: the topmost open dialog closes (the waiting overlay as its Cancel
    // does); in a match with none open, the resign question asks whether to leave. False when
    // there was nothing to do (the menu with nothing open).
    bool Escape();

    // Online. `problem` is "" while the server is reached; otherwise it stands on the alias
    // panel and, while queued, on the waiting overlay, each with its retry control when
    // `can_retry`.
    void ShowConnection(const std::string& problem, bool can_retry);
    // The opponent's label; hidden when both lines are empty.
    void ShowOpponent(const std::string& name, const std::string& note);
    // Bound to the retry controls and the alias panel's cancel.
    void RetryConnection();
    void CancelAlias();
    // The text dialog with `text` and its close control.
    void PopupMessage(const std::string& text);

    // Started by SetDiceResult: 1 s later the dice goes and the first turn begins.
    engine::Routine HideDice();
    // Started by ReturnToMenu: the result goes, the menu slides in, 1 s later ToMenu.
    engine::Routine HideFinish();

  protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;
    void Update() override;

  private:
    static void Show(const engine::Ref<engine::GameObject>& object, bool shown);
    std::string loading_message_;  // the overlay's text while nothing is wrong
    engine::Image* DiceImage() const;
    engine::Animator* DiceAnimator() const;
};

// The line under the result: "The King was captured", "Defender could not move"... `loser`
// is the losing side's name. Empty for Unspecified.
std::string ResultReason(WinReason reason, const std::string& loser);

// A volume fraction as the options panel shows it: whole percent, "16 %" for 0.159.
std::string VolumeReadout(float fraction);
