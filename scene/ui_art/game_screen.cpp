#include <memory>

#include "engine/core/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "match/game_manager.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/ui_behaviours.h"
#include "scene/ui_art/widgets.h"
#include "ui/ambience/alert_manager.h"
#include "ui/ui_manager.h"

using UiSprites::ButtonStyle;
using Widgets::Spot;

namespace {

constexpr int kDiceSize = 300;
// The result card, and the strip at the bottom it folds into while the board is looked at.
constexpr Spot kResultCard{{0.5f, 0.5f}, {900, 560}, {0, 0}};
constexpr Spot kResultStrip{{0.5f, 1}, {900, 150}, {0, -28}};

// The roll: the die tumbles through its faces, turns twice and lands; the event at the end
// reports "finished" to the dice's alert handler.
std::shared_ptr<const engine::AnimatorController> DiceController(
    std::shared_ptr<engine::Sprite> first_face) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "roll";
    clip->length = 1.4f;
    engine::AnimationTrack faces;
    faces.property = engine::AnimationTrack::Property::Sprite;
    const int order[] = {3, 6, 2, 5, 1, 4, 6, 3, 2, 4, 1, 6};
    faces.keys.push_back(engine::AnimationKey::Frame(0, std::move(first_face)));
    float t = 0.1f;
    for (int pips : order) {
        faces.keys.push_back(engine::AnimationKey::Frame(t, UiSprites::DiceFace(kDiceSize, pips)));
        t += 0.1f;
    }
    engine::AnimationTrack turn;
    turn.property = engine::AnimationTrack::Property::Rotation;
    turn.keys = {engine::AnimationKey::Number(0, 0), engine::AnimationKey::Number(0.9f, 620),
                 engine::AnimationKey::Number(1.4f, 720)};
    engine::AnimationTrack bounce;
    bounce.property = engine::AnimationTrack::Property::Scale;
    bounce.keys = {engine::AnimationKey::Vector(0, {0.6f, 0.6f, 1}),
                   engine::AnimationKey::Vector(0.35f, {1.25f, 1.25f, 1}),
                   engine::AnimationKey::Vector(0.8f, {0.9f, 0.9f, 1}),
                   engine::AnimationKey::Vector(1.1f, {1.08f, 1.08f, 1}),
                   engine::AnimationKey::Vector(1.4f, {1, 1, 1})};
    clip->tracks = {faces, turn, bounce};
    clip->events.push_back({1.4f, "Alerts", "finished"});
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddClip(clip);
    controller->triggers["roll"] = "roll";
    return controller;
}

void BuildDice(UiBuild& build, engine::GameObject& game) {
    UIManager& ui = build.ui;
    ui.dice_default = UiSprites::DiceFace(kDiceSize, 5);
    ui.dice_attacker = UiSprites::DiceAttacker(kDiceSize);
    ui.dice_defender = UiSprites::DiceDefender(kDiceSize);
    engine::Image& dice =
        Widgets::Picture(game, "Dice", ui.dice_default, {{0.5f, 0.5f}, {kDiceSize, kDiceSize}});
    auto& animator = dice.GetGameObject().AddComponent<engine::Animator>();
    animator.controller = DiceController(ui.dice_default);
    // The roll's closing event reaches the board visuals as "dice_finished". The screens
    // alone (no board visuals in the scene) end the roll themselves.
    auto& alerts = dice.GetGameObject().AddComponent<AlertManager>();
    alerts.item = "dice";
    alerts.fallback = [](const std::string& alert) {
        if (alert == "dice_finished" && UIManager::instance) {
            UIManager::instance->SetDiceResult();
        }
    };
    ui.dice = engine::Ref<engine::GameObject>(dice.GetGameObject());
    dice.GetGameObject().SetActive(false);
}

engine::Image& Banner(engine::GameObject& parent, const std::string& name, engine::Color cloth,
                      Spot spot, engine::Ref<engine::Label>& text, float font_size) {
    // Banners never take presses: the turn banner stays on screen, faded out, all match long.
    engine::Image& banner = Widgets::Picture(
        parent, name,
        UiSprites::Ribbon(static_cast<int>(spot.size.x), static_cast<int>(spot.size.y), cloth),
        spot, false);
    engine::Label& label =
        Widgets::Text(banner.GetGameObject(), "Text", "", font_size, engine::Color::Black(),
                      {{0.5f, 0}, {spot.size.x * 0.8f, spot.size.y * 0.82f}, {0, 0}},
                      engine::TextAlign::Center, true);
    text = engine::Ref<engine::Label>(label);
    return banner;
}

// The result stays until its Menu button is pressed; it folds away to show the final board.
void BuildResult(UiBuild& build, engine::GameObject& game) {
    UIManager& ui = build.ui;
    engine::GameObject& result = Widgets::Group(game, "Result");
    ui.game_finished = engine::Ref<engine::GameObject>(result);
    auto& fold = result.AddComponent<ResultFold>();

    engine::GameObject& card = Widgets::Card(result, "Card", kResultCard).GetGameObject();
    engine::Label& winner =
        Widgets::Text(card, "Text", "", 120, ui.gold, {{0.5f, 0}, {860, 200}, {0, 30}},
                      engine::TextAlign::Center, true);
    ui.game_result = engine::Ref<engine::Label>(winner);
    ui.game_reason = engine::Ref<engine::Label>(Widgets::Text(
        card, "Reason", "", 42, UiPalette::kInkSoft, {{0.5f, 0}, {820, 110}, {0, 236}}));
    Widgets::MakeButton(
        card, "Board", "See the board", ButtonStyle::Slate, {{0.5f, 1}, {330, 110}, {-180, -50}},
        [&fold] { fold.Fold(true); }, 36);
    Widgets::MakeButton(card, "Menu", "Menu", ButtonStyle::Gold,
                        {{0.5f, 1}, {330, 110}, {180, -50}}, [&ui] { ui.ReturnToMenu(); });

    engine::GameObject& strip = Widgets::Card(result, "Strip", kResultStrip).GetGameObject();
    engine::Label& summary =
        Widgets::Text(strip, "Text", "", 48, ui.gold, {{0, 0.5f}, {420, 110}, {40, 0}},
                      engine::TextAlign::Left, true);
    Widgets::MakeButton(
        strip, "Result", "Result", ButtonStyle::Slate, {{1, 0.5f}, {200, 96}, {-250, 0}},
        [&fold] { fold.Fold(false); }, 36);
    Widgets::MakeButton(
        strip, "Menu", "Menu", ButtonStyle::Gold, {{1, 0.5f}, {200, 96}, {-30, 0}},
        [&ui] { ui.ReturnToMenu(); }, 36);
    strip.SetActive(false);

    fold.card = engine::Ref<engine::GameObject>(card);
    fold.strip = engine::Ref<engine::GameObject>(strip);
    fold.winner = engine::Ref<engine::Label>(winner);
    fold.summary = engine::Ref<engine::Label>(summary);
    result.SetActive(false);
}

}  // namespace

void BuildGameScreen(UiBuild& build) {
    UIManager& ui = build.ui;
    engine::GameObject& game = Widgets::Group(build.canvas, "Game");
    ui.gameUI = engine::Ref<engine::GameObject>(game);

    Widgets::MakeButton(
        game, "Resign", "Resign", ButtonStyle::Red, {{0, 0}, {250, 96}, {28, 28}},
        [&ui] { ui.ToggleResign(true); }, 40);
    Widgets::MakeButton(
        game, "Options", "Options", ButtonStyle::Slate, {{1, 0}, {250, 96}, {-28, 28}},
        [&ui] { ui.ToggleOptions(true); }, 40);

    engine::Image& turn = Banner(game, "Turn", UiPalette::kIvory, {{0.5f, 0}, {600, 130}, {0, 140}},
                                 ui.team_turn_text, 60);
    turn.color = engine::Color::Clear();  // invisible until the first turn banner
    ui.team_turn = engine::Ref<engine::GameObject>(turn.GetGameObject());

    engine::Image& repetition = Banner(game, "Repetition", UiPalette::kGoldLight,
                                       {{0.5f, 0}, {680, 120}, {0, 280}}, ui.repetition_text, 50);
    ui.repetition = engine::Ref<engine::GameObject>(repetition.GetGameObject());
    repetition.GetGameObject().SetActive(false);

    BuildDice(build, game);
    BuildOpponentLabel(build, game);

    BuildResult(build, game);

    game.SetActive(false);

    // The resign question. It is opened without the shared input layer, so it carries its own:
    // while it is up, a tap beside it must not reach the board.
    engine::GameObject& resign = Widgets::Group(build.canvas, "Resign Panel");
    ui.resignUI = engine::Ref<engine::GameObject>(resign);
    Widgets::Blocker(resign, "Block", UiPalette::kDim).on_click.AddListener([&ui] {
        ui.ToggleResign(false);
    });
    engine::Image& card = Widgets::Card(resign, "Card", {{0.5f, 0.5f}, {820, 440}});
    engine::GameObject& c = card.GetGameObject();
    Widgets::Text(c, "Question", "Resign this match?", 56, UiPalette::kInk,
                  {{0.5f, 0}, {740, 100}, {0, 60}}, engine::TextAlign::Center, true);
    Widgets::Text(c, "Detail", "The side on turn gives up and the other side wins.", 32,
                  UiPalette::kInkSoft, {{0.5f, 0}, {720, 90}, {0, 160}});
    Widgets::MakeButton(c, "Yes", "Resign", ButtonStyle::Red, {{0.5f, 1}, {330, 110}, {-180, -50}},
                        [&ui] {
                            ui.ToggleResign(false);
                            if (GameManager::instance) {
                                GameManager::instance->Resign();
                            }
                        });
    Widgets::MakeButton(c, "No", "Play on", ButtonStyle::Gold, {{0.5f, 1}, {330, 110}, {180, -50}},
                        [&ui] { ui.ToggleResign(false); });
    resign.SetActive(false);
}
