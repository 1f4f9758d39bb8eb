#pragma once

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/core/singleton.h"
#include "engine/core/template.h"
#include "engine/gfx/color.h"

class BoardManager;
class GameManager;

// The board's visuals while a match runs: finding piece, fixture and tile visuals by square,
// team colours, path markers and team highlights, pick-up/set-down animations and captures.
// Visuals are found by their position: square (x, y) is the cell from (x, y) to (x+1, y+1),
// visuals sit at (x, y, 0), markers and effects at the centre (x + 0.5, y + 0.5).
//
// A piece visual has a first child A with a sprite renderer (tinted by "_TeamColor"), whose
// own first child B has one too, and a second child C with one; an Animator below the root
// knows the triggers "Pickup" and "Drop".
class VisualsManager : public engine::Singleton<VisualsManager> {
  public:
    // Set in the scene.
    engine::Ref<engine::GameObject> pieces;   // container "Pieces"
    engine::Ref<engine::GameObject> tiles;    // container "Tiles"
    engine::Ref<engine::GameObject> objects;  // container "Objects"
    engine::TemplateRef step_marker;
    engine::TemplateRef square_highlight;
    engine::TemplateRef destroy_effect;
    engine::TemplateRef dust_cloud;
    engine::TemplateRef dust;
    // Multiplies the colour of every path marker and team highlight (the palette's choice).
    engine::Color marker_tint = engine::Color::White();

    // Taken at start.
    engine::Ref<BoardManager> board;
    engine::Ref<GameManager> gm;

    // What the sound and the screens follow.
    engine::Event<> piece_set_down;
    engine::Event<> piece_captured;
    // The dice's roll came to rest ("dice_finished").
    engine::Event<> dice_finished;

    // Made by SetupPools.
    engine::Ref<engine::GameObject> marker_parent;
    std::vector<engine::Ref<engine::GameObject>> step_pool;

    engine::GameObject* GetPiece(int x, int y) const;
    engine::GameObject* GetObject(int x, int y) const;
    engine::GameObject* GetTile(int x, int y) const;
    std::vector<engine::GameObject*> GetAllPieces() const;
    void SetTeamColors();
    // A fresh "Markers" container and W + H - 2 inactive markers; the previous match's
    // container (markers and any highlight left) is removed first.
    void SetupPools();
    void HighlightPaths(int x, int y);
    void HidePaths();
    // Sets marker_tint and recolours the markers that exist.
    void SetMarkerTint(engine::Color tint);
    void HighlightTeam(int team);
    void RunAnimation(int x, int y, const std::string& anim);
    engine::Routine PlacePiece(int x, int y);
    engine::Routine DestroyPiece(engine::Ref<engine::GameObject> obj);
    void DestroyParticleSystem(engine::GameObject& particle);
    // Waits while `particle` lives and its particle system plays, then removes it.
    engine::Routine ParticleCleanup(engine::Ref<engine::GameObject> particle);
    void ChangePieceSortOrder(engine::GameObject& piece, int y_pos);
    void AnimationAlert(const std::string& message);

    static constexpr float kPlaceDelay = 0.25f;
    static constexpr float kCaptureDelay = 0.75f;
    static constexpr float kDustCloudTime = 1.0f;
    // How often a finished particle effect is looked for.
    static constexpr double kParticleCheck = 1.0;

  protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;

  private:
    engine::Connection side_marked_;  // the first turn's pieces are marked
};
