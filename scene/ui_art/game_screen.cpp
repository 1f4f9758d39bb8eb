/*
 * Builds the match screen and the resign question, both hidden, for other code to show later.
 * BuildGameScreen makes the "Game" group and hands it to helpers, which add widgets and store
 * references to them in UIManager, TurnStatus, ResultFold and UndoRedoControls; later code reaches
 * the widgets through those. Many widgets get two placements, the plain one for tall screens and
 * `wide` for wide ones, and some also a second sprite drawn at the wide size. Button handlers hold
 * references to UIManager or ResultFold, which must therefore outlive the buttons, while
 * GameManager is looked up at each press and may be absent.
 */
#include <memory>

#include "engine/core/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "match/game_manager.h"
#include "scene/ui_art/game_layout.h"
#include "scene/ui_art/palette.h"
#include "scene/ui_art/screens.h"
#include "scene/ui_art/ui_behaviours.h"
#include "scene/ui_art/widgets.h"
#include "ui/ambience/alert_manager.h"
#include "ui/match_controls.h"
#include "ui/turn_status.h"
#include "ui/ui_manager.h"

using engine::Control;
using UiSprites::ButtonStyle;
using Widgets::Spot;

namespace {

// Serves both as the size the faces are drawn at and as the size of the control, so the two cannot
// drift apart. It is an int, so kDiceSize / 2 in the wide placement is exact only while this stays
// even.
constexpr int kDiceSize = 300;
// The result card, and the strip at the bottom it folds into while the board is looked at.
constexpr Spot kResultCard{{0.5f, 0}, {900, 380}, {0, 10}};
// Offsets grow downwards, so the negative y lifts the strip 6 units off the bottom edge.
constexpr Spot kResultStrip{{0.5f, 1}, {900, 140}, {0, -6}};

using namespace GameLayout;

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
    // The key at time 0 shows the same face as the die at rest, so the roll starts without a jump.
    faces.keys.push_back(engine::AnimationKey::Frame(0, std::move(first_face)));
    float t = 0.1f;
    for (int pips : order) {
        faces.keys.push_back(engine::AnimationKey::Frame(t, UiSprites::DiceFace(kDiceSize, pips)));
        // The twelve faces fall at 0.1, 0.2 and so on to about 1.2 s. The last one, a 6, then
        // holds for the final 0.2 s while the die settles. A longer order needs a longer clip, or
        // its last faces come after the end.
        t += 0.1f;
    }
    engine::AnimationTrack turn;
    turn.property = engine::AnimationTrack::Property::Rotation;
    // The turn is fast at first and then slows: 620 degrees in 0.9 s, then the last 100 in 0.5 s.
    // The end value must be a multiple of 360, or the die comes to rest tilted.
    turn.keys = {engine::AnimationKey::Number(0, 0), engine::AnimationKey::Number(0.9f, 620),
                 engine::AnimationKey::Number(1.4f, 720)};
    engine::AnimationTrack bounce;
    bounce.property = engine::AnimationTrack::Property::Scale;
    // Swings above and below full size by less each time (1.25, 0.9, 1.08) and must end on exactly
    // 1, the size the die is laid out for.
    bounce.keys = {engine::AnimationKey::Vector(0, {0.6f, 0.6f, 1}),
                   engine::AnimationKey::Vector(0.35f, {1.25f, 1.25f, 1}),
                   engine::AnimationKey::Vector(0.8f, {0.9f, 0.9f, 1}),
                   engine::AnimationKey::Vector(1.1f, {1.08f, 1.08f, 1}),
                   engine::AnimationKey::Vector(1.4f, {1, 1, 1})};
    clip->tracks = {faces, turn, bounce};
    clip->events.push_back({1.4f, "Alerts", "finished"});
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddClip(clip);
    // Maps the trigger, on the left, to a clip, on the right; the right side must match clip->name
    // above.
    controller->triggers["roll"] = "roll";
    return controller;
}

// Fills UIManager's three dice sprites and builds the one die object. dice_default has to be set
// first, because it is both the picture at rest and the opening face of the roll.
void BuildDice(UiBuild& build, engine::GameObject& game) {
    UIManager& ui = build.ui;
    ui.dice_default = UiSprites::DiceFace(kDiceSize, 5);
    ui.dice_attacker = UiSprites::DiceAttacker(kDiceSize);
    ui.dice_defender = UiSprites::DiceDefender(kDiceSize);
    // Turned and scaled about its centre, in the top band or at the foot of the left column.
    engine::Image& dice =
        Widgets::Picture(game, "Dice", ui.dice_default, {{0.5f, 0.5f}, {kDiceSize, kDiceSize}});
    const engine::Vec2 size{kDiceSize, kDiceSize};
    dice.Place({{0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, size, {0, kTopBand / 2}});
    // The pivot is the die's centre, so the offset counts half a die (150) plus the margin up from
    // the bottom. At scale 1 the lower edge then sits kColumnMargin above the foot of the column;
    // at the 1.25 peak of the bounce it reaches 37.5 units lower.
    dice.wide = Control::Placement{
        {0, 1}, {0, 1}, {0.5f, 0.5f}, size, {kColumn / 2, -(kDiceSize / 2 + kColumnMargin)}};
    auto& animator = dice.GetGameObject().AddComponent<engine::Animator>();
    animator.controller = DiceController(ui.dice_default);
    // The roll's closing event reaches the board visuals as "dice_finished". The screens
    // alone (no board visuals in the scene) end the roll themselves.
    auto& alerts = dice.GetGameObject().AddComponent<AlertManager>();
    // This name and the event's word join into one alert, "dice" and "finished" giving
    // "dice_finished". Renaming either one means changing the comparison in the fallback too, or
    // the roll never ends there.
    alerts.item = "dice";
    alerts.fallback = [](const std::string& alert) {
        if (alert == "dice_finished" && UIManager::instance) {
            UIManager::instance->SetDiceResult();
        }
    };
    // The reference is stored before the die is switched off, so UIManager can still reach it to
    // show it.
    ui.dice = engine::Ref<engine::GameObject>(dice.GetGameObject());
    dice.GetGameObject().SetActive(false);
}

// Makes a ribbon with an empty label on it, and returns the ribbon while handing the label back
// through `text`. The ribbon is drawn once for each of the two sizes, so its notched ends are not
// stretched on wide screens.
engine::Image& Banner(engine::GameObject& parent, const std::string& name, engine::Color cloth,
                      Spot spot, Control::Placement wide, engine::Ref<engine::Label>& text,
                      float font_size) {
    // Banners never take presses: the turn banner stays on screen, faded out, all match long.
    auto ribbon = [cloth](engine::Vec2 size) {
        return UiSprites::Ribbon(static_cast<int>(size.x), static_cast<int>(size.y), cloth);
    };
    engine::Image& banner = Widgets::Picture(parent, name, ribbon(spot.size), spot, false);
    banner.wide = wide;
    banner.wide_sprite = ribbon(wide.size);
    // The cloth between the notched ends.
    engine::Label& label =
        Widgets::Text(banner.GetGameObject(), "Text", "", font_size, engine::Color::Black(), {},
                      engine::TextAlign::Center, true);
    // The anchors stretch the label from 10% to 90% of the ribbon's width and over the top 82% of
    // its height, with no extra size. On a 600 by 130 ribbon that is 480 by about 107, and it
    // follows the ribbon when the wide placement takes over.
    label.Place({{0.1f, 0}, {0.9f, 0.82f}, {0.5f, 0}, {0, 0}, {}});
    label.shrink_to_fit = true;
    text = engine::Ref<engine::Label>(label);
    return banner;
}

// The lasting line on whose turn it is, at the top of the band or of the left column.
void BuildTurnStatus(engine::GameObject& game) {
    const Spot spot{{0.5f, 0}, {640, 84}, {0, 24}};
    const Control::Placement wide = LeftColumn(40, 110);
    engine::Image& badge =
        Widgets::Picture(game, "Status", UiSprites::Plaque(640, 84), spot, false);
    // The plaque is drawn separately for each layout. The 640 by 84 of the tall one is written in
    // both the spot and the sprite call, so change them together.
    badge.wide = wide;
    badge.wide_sprite =
        UiSprites::Plaque(static_cast<int>(wide.size.x), static_cast<int>(wide.size.y));
    engine::Label& text =
        Widgets::Text(badge.GetGameObject(), "Text", "", 38, UiPalette::kIvory, {});
    text.Place(Control::Placement::Inset(24, 8, 24, 10));
    text.shrink_to_fit = true;
    // The label starts empty; TurnStatus is given both the label and the plaque behind it to work
    // with.
    auto& status = badge.GetGameObject().AddComponent<TurnStatus>();
    status.text = engine::Ref<engine::Label>(text);
    status.badge = engine::Ref<engine::Image>(badge);
}

// The result stays until its Menu button is pressed and never covers the board: on tall
// screens the card takes the band above the board and folds into a strip over the buttons'
// band below it; on wide screens both sit in the right column.
void BuildResultCard(UIManager& ui, engine::GameObject& result, ResultFold& fold) {
    // The wide card is narrow and high, so its buttons stack instead of standing in a row. From
    // the bottom up, Menu takes 26 to 122, Board 138 to 234 and Save 250 to 346. In a height of
    // 660 that puts the top of Save at 314, just under the reason text, which ends at 296.
    const Control::Placement wide =
        Control::Placement::At({1, 0.5f}, {kColumnWidth, 660}, {-kColumnMargin, 0});
    engine::Image& card = Widgets::Card(result, "Card", kResultCard);
    card.wide = wide;
    card.wide_sprite =
        UiSprites::Card(static_cast<int>(wide.size.x), static_cast<int>(wide.size.y));
    engine::GameObject& c = card.GetGameObject();
    engine::Label& winner =
        Widgets::Text(c, "Text", "", 120, ui.gold, {{0.5f, 0}, {860, 140}, {0, 18}},
                      engine::TextAlign::Center, true);
    winner.wide = Control::Placement::At({0.5f, 0}, {340, 130}, {0, 20});
    winner.shrink_to_fit = true;
    engine::Label& reason =
        Widgets::Text(c, "Reason", "", 42, UiPalette::kInkSoft, {{0.5f, 0}, {820, 84}, {0, 160}});
    reason.wide = Control::Placement::At({0.5f, 0}, {340, 140}, {0, 156});
    reason.shrink_to_fit = true;
    // In the tall card the three buttons are 280 wide with centres 290 apart, which leaves gaps of
    // 10 and spans 860 of the card's 900 units.
    engine::Button& board = Widgets::MakeButton(
        c, "Board", "See the board", ButtonStyle::Slate, {{0.5f, 1}, {280, 100}, {-290, -26}},
        [&fold] { fold.Fold(true); }, 30);
    PlaceWide(board.GetGameObject(), Control::Placement::At({0.5f, 1}, {330, 96}, {0, -138}));
    engine::Button& save = Widgets::MakeButton(
        c, "Save", "Save game", ButtonStyle::Slate, {{0.5f, 1}, {280, 100}, {0, -26}},
        [&ui] { ui.SaveGame(); }, 30);
    PlaceWide(save.GetGameObject(), Control::Placement::At({0.5f, 1}, {330, 96}, {0, -250}));
    // The caption is found by the child name "Label" under the button. If there is no such child,
    // save_game_text stays unset and the button still works.
    if (engine::Transform* label = save.GetGameObject().GetTransform().Find("Label"))
        ui.save_game_text =
            engine::Ref<engine::Label>(label->GetGameObject().GetComponent<engine::Label>());
    engine::Button& menu =
        Widgets::MakeButton(c, "Menu", "Menu", ButtonStyle::Gold,
                            {{0.5f, 1}, {280, 100}, {290, -26}}, [&ui] { ui.ReturnToMenu(); });
    PlaceWide(menu.GetGameObject(), Control::Placement::At({0.5f, 1}, {330, 96}, {0, -26}));
    fold.card = engine::Ref<engine::GameObject>(c);
    // The fold and UIManager both refer to this one label, so replacing it means setting both.
    fold.winner = engine::Ref<engine::Label>(winner);
    ui.game_result = engine::Ref<engine::Label>(winner);
    ui.game_reason = engine::Ref<engine::Label>(reason);
}

// Builds the folded form of the result: a one-line summary, a button that unfolds the card again,
// and a Menu button of its own, so the player can leave without unfolding.
void BuildResultStrip(UIManager& ui, engine::GameObject& result, ResultFold& fold) {
    const Control::Placement wide =
        Control::Placement::At({1, 0.5f}, {kColumnWidth, 340}, {-kColumnMargin, 0});
    engine::Image& strip = Widgets::Card(result, "Strip", kResultStrip);
    strip.wide = wide;
    strip.wide_sprite =
        UiSprites::Card(static_cast<int>(wide.size.x), static_cast<int>(wide.size.y));
    engine::GameObject& s = strip.GetGameObject();
    engine::Label& summary =
        Widgets::Text(s, "Text", "", 48, ui.gold, {{0, 0.5f}, {420, 110}, {40, 0}},
                      engine::TextAlign::Left, true);
    summary.wide = Control::Placement::At({0.5f, 0}, {340, 110}, {0, 20});
    summary.shrink_to_fit = true;
    engine::Button& again = Widgets::MakeButton(
        s, "Result", "Result", ButtonStyle::Slate, {{1, 0.5f}, {200, 96}, {-250, 0}},
        [&fold] { fold.Fold(false); }, 36);
    PlaceWide(again.GetGameObject(), Control::Placement::At({0.5f, 1}, {330, 96}, {0, -134}));
    engine::Button& menu = Widgets::MakeButton(
        s, "Menu", "Menu", ButtonStyle::Gold, {{1, 0.5f}, {200, 96}, {-30, 0}},
        [&ui] { ui.ReturnToMenu(); }, 36);
    PlaceWide(menu.GetGameObject(), Control::Placement::At({0.5f, 1}, {330, 96}, {0, -24}));
    // Card and strip take turns. The strip starts off and the card on, so the first time the
    // result is shown it is the card that appears.
    s.SetActive(false);
    fold.strip = engine::Ref<engine::GameObject>(s);
    fold.summary = engine::Ref<engine::Label>(summary);
}

// The ResultFold is added before the card and strip are built, since both builders fill in its
// references and their buttons capture it. It sits on their parent object, so it lives alongside
// the buttons that call it.
void BuildResult(UIManager& ui, engine::GameObject& game) {
    engine::GameObject& result = Widgets::Group(game, "Result");
    ui.game_finished = engine::Ref<engine::GameObject>(result);
    auto& fold = result.AddComponent<ResultFold>();
    BuildResultCard(ui, result, fold);
    BuildResultStrip(ui, result, fold);
    result.SetActive(false);
}

// What the board camera frames the board in; the buttons below the board's corners, or at
// the top and the foot of the right column.
void BuildBoardAreaAndButtons(UIManager& ui, engine::GameObject& game) {
    engine::GameObject& board_area = Widgets::Group(game, "Board Area");
    // The insets run left, top, right, bottom. Tall screens keep the bands above and below free,
    // with the move list's band added at the bottom; wide screens keep a column free on each side
    // instead.
    board_area.GetComponent<Control>()->Place(
        Control::Placement::Inset(0, kTopBand, 0, kBottomBand + kListBand));
    PlaceWide(board_area, Control::Placement::Inset(kColumn, 0, kColumn, 0));

    // Half of what a 250 wide button leaves over in the column, which centres Resign and Options
    // there.
    const float button_x = (kColumn - 250) / 2;
    engine::Button& resign = Widgets::MakeButton(
        game, "Resign", "Resign", ButtonStyle::Red, {{0, 1}, {250, 96}, {28, -28}},
        [&ui] { ui.ToggleResign(true); }, 40);
    PlaceWide(resign.GetGameObject(), Control::Placement::At({1, 1}, {250, 96}, {-button_x, -40}));
    engine::Button& options = Widgets::MakeButton(
        game, "Options", "Options", ButtonStyle::Slate, {{1, 1}, {250, 96}, {-28, -28}},
        [&ui] { ui.ToggleOptions(true); }, 40);
    PlaceWide(options.GetGameObject(), Control::Placement::At({1, 0}, {250, 96}, {-button_x, 40}));

    // Undo, Hint, Redo between Resign and Options below the board, and in a row above Resign at
    // the foot of the right column.
    constexpr float kRowButton = (kColumnWidth - 20) / 3;
    constexpr float kRowFont = 34;  // "Undo" inside a third of the column
    auto& controls = game.AddComponent<UndoRedoControls>();
    engine::Button& undo = Widgets::MakeButton(
        game, "Undo", "Undo", ButtonStyle::Slate, {{0.5f, 1}, {160, 96}, {-170, -28}},
        [] {
            if (GameManager::instance)
                GameManager::instance->Undo();
        },
        kRowFont);
    // Three buttons and two gaps of 10 fill the column's width exactly. Places are counted from
    // the right edge: Redo at the margin, Hint one button and a gap further in, Undo two. The
    // row's bottom is 150 up, 14 clear of Resign, whose top is at 40 + 96 = 136.
    PlaceWide(undo.GetGameObject(),
              Control::Placement::At({1, 1}, {kRowButton, 96},
                                     {-(kColumnMargin + 2 * (kRowButton + 10)), -150}));
    engine::Button& redo = Widgets::MakeButton(
        game, "Redo", "Redo", ButtonStyle::Slate, {{0.5f, 1}, {160, 96}, {170, -28}},
        [] {
            if (GameManager::instance)
                GameManager::instance->Redo();
        },
        kRowFont);
    PlaceWide(redo.GetGameObject(),
              Control::Placement::At({1, 1}, {kRowButton, 96}, {-kColumnMargin, -150}));
    engine::Button& hint = Widgets::MakeButton(
        game, "Hint", "Hint", ButtonStyle::Slate, {{0.5f, 1}, {160, 96}, {0, -28}},
        [] {
            if (GameManager::instance)
                GameManager::instance->AskHint();
        },
        kRowFont);
    PlaceWide(hint.GetGameObject(),
              Control::Placement::At({1, 1}, {kRowButton, 96},
                                     {-(kColumnMargin + kRowButton + 10), -150}));
    // UndoRedoControls sits on the game group, not on a button, and reaches all three through
    // these references.
    controls.undo = engine::Ref<engine::Button>(undo);
    controls.redo = engine::Ref<engine::Button>(redo);
    controls.hint = engine::Ref<engine::Button>(hint);
}

}  // namespace

// Builds everything under one "Game" group, apart from the resign panel, which hangs directly on
// the canvas and so can be switched independently of the match screen.
void BuildGameScreen(UiBuild& build) {
    UIManager& ui = build.ui;
    engine::GameObject& game = Widgets::Group(build.canvas, "Game");
    ui.gameUI = engine::Ref<engine::GameObject>(game);

    BuildBoardAreaAndButtons(ui, game);
    BuildTurnStatus(game);

    // On tall screens the top band is stacked by hand: the status plaque covers 24 to 108, this
    // banner 122 to 252 and the repetition banner 264 to 384. Changing one height means moving
    // those below it.
    engine::Image& turn = Banner(game, "Turn", UiPalette::kIvory, {{0.5f, 0}, {600, 130}, {0, 122}},
                                 LeftColumn(170, 120), ui.team_turn_text, 60);
    turn.color = engine::Color::Clear();  // invisible until the first turn banner
    ui.team_turn = engine::Ref<engine::GameObject>(turn.GetGameObject());

    engine::Image& repetition =
        Banner(game, "Repetition", UiPalette::kGoldLight, {{0.5f, 0}, {680, 120}, {0, 264}},
               LeftColumn(310, 150), ui.repetition_text, 50);
    ui.repetition = engine::Ref<engine::GameObject>(repetition.GetGameObject());
    // Switched off as a whole, unlike the turn banner, which stays active and is only transparent.
    repetition.GetGameObject().SetActive(false);

    BuildMoveList(game, kListTall, kListWide);
    BuildDice(build, game);
    BuildOpponentLabel(build, game);
    BuildResult(ui, game);

    // Hides the screen once it is complete. The die, the repetition banner and the result are off
    // in their own right, so showing the game does not bring them up.
    game.SetActive(false);

    // The resign question. It is opened without the shared input layer, so it carries its own:
    // while it is up, a tap beside it must not reach the board.
    engine::GameObject& resign = Widgets::Group(build.canvas, "Resign Panel");
    ui.resignUI = engine::Ref<engine::GameObject>(resign);
    // A tap beside the card closes the question, just as "Play on" does. The blocker is made
    // before the card so that the card's buttons lie over it.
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
                            // The panel closes first, so it goes away even when there is no
                            // GameManager to resign to.
                            ui.ToggleResign(false);
                            if (GameManager::instance) {
                                GameManager::instance->Resign();
                            }
                        });
    Widgets::MakeButton(c, "No", "Play on", ButtonStyle::Gold, {{0.5f, 1}, {330, 110}, {180, -50}},
                        [&ui] { ui.ToggleResign(false); });
    resign.SetActive(false);
}
