#include "presentation/interaction_manager.h"

#include <cmath>

#include "engine/core/box_collider_2d.h"
#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/physics_2d.h"
#include "match/game_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "rules/components/square_behaviours.h"
#include "rules/move_execution.h"

using namespace Tafl;
using engine::Log;

namespace {

int Trunc(float v) {
    return static_cast<int>(std::trunc(v));
}

IObjectInterface* FixtureBehaviour(engine::GameObject* fixture) {
    return FindBehaviour<IObjectInterface>(fixture);
}

}  // namespace

// What a move does on screen and to the match, in the order the model side calls it.
class InteractionManager::PlayObserver : public MoveObserver {
  public:
    PlayObserver(InteractionManager& owner, engine::GameObject& piece_visual)
        : owner_(owner), piece_visual_(piece_visual) {}

    void BeforeMove(const Move& move, const PiecePtr& piece) override {
        if (!owner_.visuals)
            return;
        if (IObjectInterface* fixture =
                FixtureBehaviour(owner_.visuals->GetObject(move.to.x, move.to.y))) {
            fixture->PieceEnter(*piece);
        }
    }
    void PieceMoved(const Move& move, const PiecePtr&) override {
        piece_visual_.GetTransform().SetPosition(
            {static_cast<float>(move.to.x), static_cast<float>(move.to.y), 0});
        if (owner_.visuals)
            owner_.visuals->ChangePieceSortOrder(piece_visual_, move.to.y);
    }
    void Capturing(const Capture& capture, bool) override { owner_.CaptureEffects(capture); }
    void FortCompleted(const Move&) override {
        if (owner_.gm)
            owner_.gm->TriggerWin(owner_.gm->current_team, WinReason::KingInFort);
    }

  private:
    InteractionManager& owner_;
    engine::GameObject& piece_visual_;
};

void InteractionManager::Start() {
    gm = GameManager::instance;
    bm = BoardManager::instance;
    visuals = VisualsManager::instance;
    cc = CameraController::instance;
}

bool InteractionManager::CheckMove(Vector2 from, Vector2 to) {
    if (!bm->ValidateMove(from, to)) {
        Log::Debug("Invalid move");
        return false;
    }
    const Tile& tile = bm->GetTileAt(Trunc(from.x), Trunc(from.y));
    IObjectInterface* fixture =
        visuals ? FixtureBehaviour(visuals->GetObject(Trunc(to.x), Trunc(to.y))) : nullptr;
    return fixture == nullptr || fixture->Walkable(*tile.piece);
}

void InteractionManager::MoveGamePiece(const Move& move, engine::GameObject& piece) {
    PlayObserver observer(*this, piece);
    ExecuteMove(*bm, move, observer);
    // Always, even when the move won the match.
    if (gm)
        gm->ActionTaken(move);
}

void InteractionManager::MakeCaptures(const std::vector<Capture>& captures) {
    for (const Capture& capture : captures) {
        CaptureEffects(capture);
        bm->RemovePieceAt(capture.x, capture.y);
    }
}

// Capturing the King wins for the side that moved; the visual is found before the model
// forgets the piece.
void InteractionManager::CaptureEffects(const Capture& capture) {
    if (capture.piece->IsKing() && gm)
        gm->TriggerWin(gm->current_team, WinReason::KingCaptured);
    engine::GameObject* visual = visuals ? visuals->GetPiece(capture.x, capture.y) : nullptr;
    if (visual != nullptr) {
        StartRoutine(visuals->DestroyPiece(engine::Ref<engine::GameObject>(visual)));
    }
}

void InteractionManager::Select(engine::GameObject& piece) {
    if (selected_piece)
        Deselect();
    const engine::Vec3 p = piece.GetTransform().Position();
    if (visuals) {
        visuals->RunAnimation(Trunc(p.x), Trunc(p.y), "Pickup");
        visuals->HighlightPaths(Trunc(p.x), Trunc(p.y));
    }
    selected_piece = engine::Ref<engine::GameObject>(piece);
}

void InteractionManager::Deselect() {
    if (!selected_piece)
        return;
    const engine::Vec3 p = selected_piece->GetTransform().Position();
    if (visuals) {
        StartRoutine(visuals->PlacePiece(Trunc(p.x), Trunc(p.y)));
        visuals->HidePaths();
    }
    selected_piece = nullptr;
}

void InteractionManager::Update() {
    if (!gm || !bm || !gm->game_active || !gm->AllowInteraction())
        return;
    if (cc && (cc->is_dragging || cc->is_zooming))
        return;
    // A press taken by a screen control is not also a press on the board.
    if (!engine::Input::PointerDownOnWorld())
        return;
    HandlePress();
}

void InteractionManager::HandlePress() {
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr)
        return;
    const engine::Vec3 world = camera->ScreenToWorld(engine::Input::PointerPosition());
    const engine::Vec2 p{world.x, world.y};

    if (engine::BoxCollider2D* hit = engine::Physics2D::OverlapPoint(p, piece_mask)) {
        engine::Transform* parent = hit->GetTransform().Parent();
        engine::GameObject& piece = parent ? parent->GetGameObject() : hit->GetGameObject();
        if (selected_piece.Get() == &piece)
            return;
        if (selected_piece)
            Deselect();
        const engine::Vec3 at = piece.GetTransform().Position();
        const PiecePtr model = bm->GetPieceAt(Trunc(at.x), Trunc(at.y));
        if (model != nullptr && model->team == gm->current_team) {
            Select(piece);
            if (visuals)
                visuals->HighlightPaths(Trunc(at.x), Trunc(at.y));
        } else {
            Log::Debug("Not your piece");
        }
        return;
    }
    engine::BoxCollider2D* tile = engine::Physics2D::OverlapPoint(p, tile_mask);
    if (tile == nullptr || !selected_piece)
        return;
    const engine::Vec3 f = selected_piece->GetTransform().Position();
    const engine::Vec3 t = tile->GetTransform().Position();
    const Vector2 from{f.x, f.y};
    const Vector2 to{t.x, t.y};
    if (CheckMove(from, to)) {
        MoveGamePiece(Move(Trunc(from.x), Trunc(from.y), Trunc(to.x), Trunc(to.y)),
                      *selected_piece);
        Deselect();
    }
}
