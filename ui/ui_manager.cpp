/*
 * Shows and hides the game's screens and dialogs in answer to match events, keys and buttons.
 * ObserveMatch ties the match controller's events to methods here, and button actions go back to
 * the controller through gm. Show is the common switch for panels and ignores unset references.
 * Timed effects such as the dice, banners and the slide to the menu are routines, which look at
 * their objects and the match again after a wait because either may have changed meanwhile.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/keys.h"
#include "engine/core/log.h"
#include "engine/core/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_field.h"
#include "match/game_manager.h"
#include "presentation/visuals_manager.h"
#include "ui/online_texts.h"
#include "ui/sound_manager.h"

std::string VolumeReadout(float fraction) {
    // NaN is caught before the clamp, which would pass it on to the rounding. 0.456 reads "46 %".
    const float clamped = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    return std::to_string(std::lround(clamped * 100.0f)) + " %";
}

namespace {

engine::GameObject* Child(const engine::Ref<engine::GameObject>& parent, const char* name) {
    // A missing parent and a missing child both give null, so callers test just the result.
    if (!parent) {
        return nullptr;
    }
    engine::Transform* found = parent->GetTransform().Find(name);
    return found != nullptr ? &found->GetGameObject() : nullptr;
}

engine::Slider* SliderOf(engine::GameObject* object) {
    return object != nullptr ? object->GetComponentInChildren<engine::Slider>(true) : nullptr;
}

}  // namespace

void UIManager::Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    // An unset reference is passed over, so a scene may leave panels out.
    if (object) {
        object->SetActive(shown);
    }
}

void UIManager::Awake() {
    // A second screen manager goes at the end of the frame and observes nothing meanwhile.
    if (ClaimInstance())
        ObserveMatch();
}

void UIManager::ObserveMatch() {
    // Runs from Awake and again from Start, for the case that no match controller existed yet in
    // Awake. A filled links_ means the events are already tied; without this check each would be
    // handled twice.
    if (!links_.empty() || !GameManager::instance)
        return;
    gm = GameManager::instance;
    MatchEvents& events = gm->events;
    links_.push_back(events.rules_offered.Subscribe([this] { PopupRules(); }));
    links_.push_back(events.alias_wanted.Subscribe([this] { ShowAliasUI(); }));
    links_.push_back(events.setup_wanted.Subscribe([this] { ToggleSettings(true); }));
    links_.push_back(events.dice_rolling.Subscribe([this] { RollDice(); }));
    // The banner takes several waits, so it runs as a routine and the event returns without
    // waiting for it.
    links_.push_back(
        events.turn_announced.Subscribe([this](int team) { StartRoutine(SetTeamText(team)); }));
    links_.push_back(
        events.repetition_warned.Subscribe([this](int) { StartRoutine(RepetitionWarning()); }));
    links_.push_back(events.decided.Subscribe(
        [this](int winner, WinReason reason) { ShowFinish(winner, reason); }));
    // LoadingFinished(false) also plays the start sound, so a match coming into view is heard from
    // here.
    links_.push_back(events.match_shown.Subscribe([this] {
        LoadingFinished(false);
        InGame();
    }));
    links_.push_back(events.waiting.Subscribe([this](const std::string& text) { Loading(text); }));
    links_.push_back(events.waiting_cancelled.Subscribe([this] { LoadingFinished(true); }));
    links_.push_back(events.alias_answered.Subscribe(
        [this](const std::string& alias, bool registered) { AliasUpdate(alias, registered); }));
    links_.push_back(events.match_left.Subscribe([this] { ScreensToMenu(); }));
    links_.push_back(
        events.notice.Subscribe([this](const std::string& text) { PopupMessage(text); }));
    links_.push_back(events.online_status.Subscribe(
        [this](const OnlineStatus& status) { ShowOnlineStatus(status); }));
}

void UIManager::Start() {
    // Start also runs on a second screen manager, which must not tie itself to the events.
    if (instance.Get() == this)
        ObserveMatch();
    gm = GameManager::instance;
    // This link goes into links_ after ObserveMatch has run; added earlier, it would make the
    // check there skip the match events.
    if (VisualsManager* visuals = VisualsManager::instance.Get())
        links_.push_back(visuals->dice_finished.Subscribe([this] { SetDiceResult(); }));
    sm = SoundManager::instance;
    if (!sm) {
        engine::Log::Write("UIManager: no SoundManager in the scene");
        return;
    }
    // SoundManager restores the stored volumes in its own Start, so that must have run first for
    // the readouts and bars to show them.
    if (music_vol) {
        music_vol->text = VolumeReadout(sm->music_volume);
    }
    if (sfx_vol) {
        sfx_vol->text = VolumeReadout(sm->sfx_volume);
    }
    // Without notifying: moving the bars here must not store anything.
    if (engine::Slider* bar = SliderOf(Child(options, "Music"))) {
        bar->SetValueWithoutNotify(sm->music_volume);
    }
    if (engine::Slider* bar = SliderOf(Child(options, "SFX"))) {
        bar->SetValueWithoutNotify(sm->sfx_volume);
    }
}

void UIManager::Update() {
    if (engine::Input::KeyDown(engine::keys::kEscape)) {
        Escape();
    }
    // Ctrl+Z, Ctrl+Y: as the game screen's Undo and Redo, while no dialog is over it.
    const bool undo = engine::Input::KeyDownWithCtrl(engine::keys::Letter('z'));
    const bool redo = engine::Input::KeyDownWithCtrl(engine::keys::Letter('y'));
    if ((undo || redo) && gm && !DialogOpen()) {
        // Undo wins when both keys go down in the same frame.
        undo ? gm->Undo() : gm->Redo();
    }
    // H: as the Hint button.
    if (engine::Input::KeyDown(engine::keys::Letter('h')) && gm && !DialogOpen())
        gm->AskHint();
}

bool UIManager::DialogOpen() const {
    // The loading overlay and the result panel are not in this list, so they do not hold back the
    // shortcuts.
    for (const auto* dialog :
         {&mod_yes_no, &mod_text, &rulesUI, &options, &settingsUI, &aliasUI, &resignUI}) {
        // A dialog that is switched on under a hidden parent does not count as open.
        if (*dialog && (*dialog)->ActiveInHierarchy())
            return true;
    }
    return false;
}

void UIManager::SaveGame() {
    // An empty path stands for a game that was not saved, and so does a missing match controller.
    const std::string path = gm ? gm->SaveGameRecord() : "";
    if (save_game_text) {
        save_game_text->text = path.empty() ? "Not saved" : "Saved";
    }
    if (!path.empty()) {
        engine::Log::Write("Game saved to " + path);
    }
}

bool UIManager::Escape() {
    // One press takes one branch, and the order decides which: popups come first, then rules,
    // options, settings, alias and the loading overlay, and last the resign dialog. With none of
    // them up during an undecided match, Escape opens the resign dialog instead. The result tells
    // whether the press was used.
    const auto shown = [](const engine::Ref<engine::GameObject>& object) {
        return object && object->ActiveInHierarchy();
    };
    if (shown(mod_yes_no) || shown(mod_text)) {
        // HideModals also closes rules, settings and options, so a popup above one of these takes
        // it along.
        HideModals();
    } else if (shown(rulesUI)) {
        ToggleRules(false);
    } else if (shown(options)) {
        ToggleOptions(false);
    } else if (shown(settingsUI)) {
        ToggleSettings(false);
    } else if (shown(aliasUI)) {
        CancelAlias();
    } else if (shown(loading)) {
        // Whatever its Cancel does (leaving the queue...), Escape does too.
        engine::Transform* cancel = loading->GetTransform().Find("Card/Cancel");
        auto* button = cancel ? cancel->GetGameObject().GetComponent<engine::Button>() : nullptr;
        // Without a Cancel button the overlay stays and the press counts as unused, so nothing
        // beneath it reacts.
        if (button == nullptr) {
            return false;
        }
        button->on_click.Invoke();
    } else if (shown(resignUI)) {
        ToggleResign(false);
    } else if (gm && gm->state == GameManager::PlayerState::Game && shown(gameUI) &&
               !ResultShown()) {
        ToggleResign(true);
    } else {
        return false;
    }
    return true;
}

void UIManager::InGame() {
    Show(menuUI, false);
    Show(gameUI, true);
    // ShowFinish hides this button at the end of a match, so each new match has to bring it back.
    if (engine::GameObject* resign = Child(gameUI, "Resign")) {
        resign->SetActive(true);
    }
}

void UIManager::Loading(const std::string& text) {
    // Kept because ShowConnection may put a problem in its place and needs the waiting text again
    // once the link recovers.
    loading_message_ = text;
    if (loading_text) {
        loading_text->text = text;
    }
    Show(loading, true);
}

void UIManager::LoadingFinished(bool cancelled) {
    // The start sound belongs to a wait that led to a match; a cancelled one closes silently.
    if (!cancelled && sm) {
        sm->PlayStart();
    }
    Show(loading, false);
}

engine::Image* UIManager::DiceImage() const {
    // The dice may carry an Image or a SpriteRenderer; null here sends the callers on to the
    // renderer.
    return dice ? dice->GetComponent<engine::Image>() : nullptr;
}

engine::Animator* UIManager::DiceAnimator() const {
    return dice ? dice->GetComponent<engine::Animator>() : nullptr;
}

void UIManager::RollDice() {
    if (!dice) {
        return;
    }
    // The default sprite replaces the face left from the previous roll before the dice are shown
    // again.
    if (engine::Image* image = DiceImage()) {
        image->sprite = dice_default;
    } else if (auto* renderer = dice->GetComponent<engine::SpriteRenderer>()) {
        renderer->sprite = dice_default;
    }
    dice->SetActive(true);
    if (engine::Animator* animator = DiceAnimator()) {
        // SetDiceResult switched the animator off after the last roll.
        animator->SetEnabled(true);
        animator->SetTrigger("roll");
    }
}

void UIManager::SetDiceResult() {
    if (engine::Animator* animator = DiceAnimator()) {
        // The animator is stopped before the face is set, so the roll does not go on over the
        // result.
        animator->SetEnabled(false);
    }
    // Team 0 is the attacker and any other value shows the defender's face; without a match
    // controller the attacker's is shown.
    const bool defender = gm && gm->player_team != 0;
    const std::shared_ptr<engine::Sprite>& face = defender ? dice_defender : dice_attacker;
    if (engine::Image* image = DiceImage()) {
        image->sprite = face;
    } else if (dice) {
        if (auto* renderer = dice->GetComponent<engine::SpriteRenderer>()) {
            renderer->sprite = face;
        }
    }
    StartRoutine(HideDice());
}

engine::Routine UIManager::HideDice() {
    co_await engine::Wait(kDiceShown);
    Show(dice, false);
    // The match hears that the dice are done only after the face has been visible for kDiceShown.
    if (gm) {
        gm->DiceComplete();
    }
}

engine::Routine UIManager::SetTeamText(int team) {
    // Shows the team's name, holds it and then fades it out. Several of these routines can overlap
    // when turns are short, so after each wait the team is compared with the current one. A
    // routine whose turn has passed leaves without touching the banner, which then belongs to the
    // newer one.
    co_await engine::Wait(kTurnBannerDelay);
    if (!gm || team != gm->current_team) {
        co_return;
    }
    engine::Image* banner = team_turn ? team_turn->GetComponent<engine::Image>() : nullptr;
    // These local colours carry the fade: their alpha falls in step and is copied to the banner
    // and its text.
    engine::Color white = engine::Color::White();
    engine::Color black = engine::Color::Black();
    if (banner != nullptr) {
        banner->color = white;
    }
    if (team_turn_text) {
        team_turn_text->text = gm->GetTeamName(team);
        team_turn_text->color = black;
    }
    co_await engine::Wait(kTurnBannerShown);
    if (!gm || team != gm->current_team) {
        co_return;
    }
    while (true) {
        // Re-read each step: the banner may have been destroyed meanwhile.
        banner = team_turn ? team_turn->GetComponent<engine::Image>() : nullptr;
        // The negated comparison also ends the loop on NaN. The banner's own alpha is what counts:
        // with a step of 0.25 it would reach 0 after four rounds.
        if (banner == nullptr || !(banner->color.a > 0)) {
            co_return;
        }
        co_await engine::Wait(kFadeStep);
        if (!gm || team != gm->current_team) {
            co_return;
        }
        white.a -= kFadeAlphaStep;
        black.a -= kFadeAlphaStep;
        if ((banner = team_turn ? team_turn->GetComponent<engine::Image>() : nullptr)) {
            banner->color = white;
        }
        if (team_turn_text) {
            team_turn_text->color = black;
        }
    }
}

engine::Routine UIManager::RepetitionWarning() {
    // Unlike the turn banner, this one does not check whose turn it is: it runs to its end and
    // then hides its object.
    Show(repetition, true);
    if (repetition_text && gm) {
        repetition_text->text = "Repetition " + gm->GetTeamName(gm->current_team);
    }
    engine::Color white = engine::Color::White();
    // Looks the image up anew on each call, since the object may go away during a wait.
    auto banner = [this]() -> engine::Image* {
        return repetition ? repetition->GetComponent<engine::Image>() : nullptr;
    };
    if (engine::Image* image = banner()) {
        image->color = white;
    }
    co_await engine::Wait(kRepetitionShown);
    while (true) {
        engine::Image* image = banner();
        // Without an image there is nothing to fade, so the warning just disappears after
        // kRepetitionShown.
        if (image == nullptr || !(image->color.a > 0)) {
            Show(repetition, false);
            co_return;
        }
        co_await engine::Wait(kFadeStep);
        white.a -= kFadeAlphaStep;
        if ((image = banner())) {
            image->color = white;
        }
    }
}

void UIManager::ShowFinish(int winner, WinReason reason) {
    if (game_result && gm) {
        // Two players on one device have no single "you", so the winner is named; in other modes
        // the result is told from the player's side.
        if (gm->mode == GameManager::GameMode::Local) {
            game_result->font_size = 100;
            game_result->text = gm->GetTeamName(winner) + " won!";
            game_result->color = gold;
        } else {
            game_result->font_size = 120;
            const bool won = winner == gm->player_team;
            game_result->text = won ? "Victory!" : "Defeat!";
            game_result->color = won ? gold : red;
        }
    }
    if (game_reason) {
        // Teams are 0 and 1, so 1 - winner is the loser: winner 0 gives 1.
        game_reason->text = ResultReason(reason, gm ? gm->GetTeamName(1 - winner) : "");
    }
    if (save_game_text) {
        // SaveGame leaves "Saved" or "Not saved" on this label, which would otherwise still stand
        // there after the next match.
        save_game_text->text = "Save game";
    }
    Show(game_finished, true);
    // A decided match has nothing left to give up: its button goes with the result.
    if (engine::GameObject* resign = Child(gameUI, "Resign")) {
        resign->SetActive(false);
    }
}

void UIManager::ReturnToMenu() {
    // Once: the routine hides the result, and with it the button, before its first wait.
    if (ResultShown()) {
        StartRoutine(HideFinish());
    }
}

engine::Routine UIManager::HideFinish() {
    // The serial is noted before the wait, so that a match begun during the slide can be told from
    // the one just finished.
    const int serial = gm ? gm->MatchSerial() : 0;
    Show(game_finished, false);
    Show(gameUI, false);
    Show(menuUI, true);
    if (menuUI) {
        if (auto* animator = menuUI->GetComponent<engine::Animator>()) {
            animator->SetTrigger("SlideIn");
        }
    }
    co_await engine::Wait(kMenuSlide);
    // Unless a new match began meanwhile.
    if (gm && (gm->state != GameManager::PlayerState::Game || gm->MatchSerial() == serial)) {
        gm->ToMenu();
    }
}

void UIManager::ShowAliasUI() {
    Show(aliasUI, true);
    // The alias is typed at once: the field takes the keys as the panel opens.
    engine::GameObject* field_object = Child(aliasUI, "Card/Field");
    auto* field =
        field_object != nullptr ? field_object->GetComponent<engine::TextField>() : nullptr;
    // Climbs from the panel to the nearest Canvas above it, which is the one that gives the field
    // its focus. Without a text field the loop does not run.
    for (engine::Transform* t = aliasUI ? &aliasUI->GetTransform() : nullptr; t && field;
         t = t->Parent()) {
        if (auto* canvas = t->GetGameObject().GetComponent<engine::Canvas>()) {
            canvas->Focus(field);
            break;
        }
    }
}

void UIManager::AliasUpdate(const std::string& /*alias*/, bool registered) {
    // A refused alias keeps the panel open for another try, with the typed text in red.
    if (registered) {
        Show(aliasUI, false);
    } else if (alias_text) {
        alias_text->color = red;
    }
}

void UIManager::PopupRules() {
    engine::GameObject* text = Child(mod_yes_no, "Text");
    engine::GameObject* ok = Child(mod_yes_no, "OK");
    engine::GameObject* cancel = Child(mod_yes_no, "Cancel");
    auto* ok_button = ok != nullptr ? ok->GetComponent<engine::Button>() : nullptr;
    auto* cancel_button = cancel != nullptr ? cancel->GetComponent<engine::Button>() : nullptr;
    if (ok_button != nullptr) {
        // Listeners pile up on a button, so OK is cleared first; otherwise a second popup would
        // run ToggleRules twice.
        ok_button->on_click.RemoveAllListeners();
    }
    if (auto* label = text != nullptr ? text->GetComponent<engine::Label>() : nullptr) {
        label->text = "Looks like it is your first time, would you like to view the rules?";
    }
    // The lambdas below hold their own copy of the reference, so hiding the dialog does not need
    // this object.
    engine::Ref<engine::GameObject> dialog = mod_yes_no;
    if (ok_button != nullptr) {
        ok_button->on_click.AddListener([this] { ToggleRules(true); });
        // Only the dialog is hidden here: click_capture has to stay up for the rules that the
        // listener above opened.
        ok_button->on_click.AddListener([dialog] { Show(dialog, false); });
    }
    if (cancel_button != nullptr) {
        cancel_button->on_click.AddListener([dialog] { Show(dialog, false); });
    }
    Show(mod_yes_no, true);
    Show(click_capture, true);
}

void UIManager::ToggleSettings(bool enabled) {
    // Settings, options, rules and the popups share one click_capture, so whichever is toggled
    // last decides whether it is up.
    Show(click_capture, enabled);
    Show(settingsUI, enabled);
}

void UIManager::ToggleResign(bool enabled) {
    // A decided match has nothing left to give up.
    if (enabled && ResultShown()) {
        return;
    }
    Show(resignUI, enabled);
}

bool UIManager::ResultShown() const {
    return game_finished && game_finished->ActiveInHierarchy();
}

void UIManager::ToggleOptions(bool enabled) {
    Show(click_capture, enabled);
    Show(options, enabled);
}

void UIManager::ToggleRules(bool enabled) {
    Show(click_capture, enabled);
    Show(rulesUI, enabled);
}

void UIManager::HideModals() {
    // The three toggles also take click_capture down. The alias, resign and loading panels are
    // left as they are.
    ToggleRules(false);
    ToggleSettings(false);
    ToggleOptions(false);
    Show(mod_text, false);
    Show(mod_yes_no, false);
}

void UIManager::PopupSecret() {
    PopupMessage(secret_txt);
}

void UIManager::TryAlias() {
    if (gm && alias_text) {
        // The answer does not come back from this call but through the alias_answered event, which
        // leads to AliasUpdate.
        gm->TryAlias(alias_text->text);
    }
}

void UIManager::SetMusicVolume(float percent) {
    if (music_vol) {
        // The readout and SoundManager each clamp the value themselves, so a value of 1.4 shows
        // "100 %" and is applied as 1.
        music_vol->text = VolumeReadout(percent);
    }
    if (sm) {
        sm->SetMusicVolume(percent);
    }
}

void UIManager::SetSFXVolume(float percent) {
    if (sfx_vol) {
        sfx_vol->text = VolumeReadout(percent);
    }
    if (sm) {
        sm->SetSFXVolume(percent);
    }
}

void UIManager::ShowConnection(const std::string& problem, bool can_retry) {
    // An empty problem means the connection is well, and the same call then clears the earlier
    // text and hides the retry buttons.
    const bool trouble = !problem.empty();
    if (alias_status) {
        alias_status->text = problem;
    }
    Show(alias_retry, trouble && can_retry);
    // The overlay speaks of the connection only while it waits for a match.
    const bool queued = gm && gm->state == GameManager::PlayerState::Queue;
    if (loading && loading->ActiveSelf() && queued) {
        if (loading_text) {
            // With the problem gone, the text given to Loading returns.
            loading_text->text = trouble ? problem : loading_message_;
        }
        Show(loading_retry, trouble && can_retry);
    } else {
        // Outside the queue the overlay's retry button goes away even if a problem remains, as the
        // overlay may be waiting for something else.
        Show(loading_retry, false);
    }
}

void UIManager::ShowOpponent(const std::string& name, const std::string& note) {
    if (opponent_name) {
        opponent_name->text = name;
    }
    if (opponent_note) {
        opponent_note->text = note;
    }
    // Either part is enough to show the panel; two empty strings hide it, which ShowOnlineStatus
    // uses outside a match.
    Show(opponentUI, !name.empty() || !note.empty());
}

void UIManager::RetryConnection() {
    if (gm) {
        gm->RetryConnection();
    }
}

void UIManager::CancelAlias() {
    // The panel closes first, whether or not there is a match controller to tell.
    Show(aliasUI, false);
    if (gm) {
        gm->CancelAlias();
    }
}

void UIManager::PopupMessage(const std::string& text) {
    // The text is replaced before the popup is shown; without a label the popup still opens with
    // what it had.
    if (engine::GameObject* object = Child(mod_text, "Text")) {
        if (auto* label = object->GetComponent<engine::Label>()) {
            label->text = text;
        }
    }
    Show(click_capture, true);
    Show(mod_text, true);
}

void UIManager::ScreensToMenu() {
    Show(gameUI, false);
    Show(menuUI, true);
    // Passing true closes the overlay without the start sound.
    LoadingFinished(true);
}

void UIManager::ShowOnlineStatus(const OnlineStatus& status) {
    const std::string problem = LinkProblem(status.link, status.in_match);
    // An address that can never work is not offered a retry.
    ShowConnection(problem, status.link.state == LinkStatus::State::Waiting);
    // Leaving a match clears the opponent's name and note, so they do not linger into the next
    // one.
    if (!status.in_match) {
        ShowOpponent("", "");
        return;
    }
    std::string note = problem;
    // One note is shown at a time: a link problem comes first, then the player's own missing sync,
    // then the absent opponent.
    if (note.empty() && status.awaiting_sync)
        note = "Connection lost. Reconnecting ...";
    if (note.empty() && status.opponent_away)
        note = OpponentAway(status.opponent_seconds_left);
    // Until the opponent has been told the name stays empty, so the panel appears only if there is
    // a note.
    ShowOpponent(status.opponent_told ? OpponentName(status.opponent_alias) : "", note);
}
