/*
 * Runs moves on the board, from a press or a replayed move to the executed result. Update filters
 * presses and HandlePress turns them into a selection or a checked move, while ReplayMove is a
 * routine started by the match controller's event. Both paths meet in MoveGamePiece, which
 * executes the move with a PlayObserver for the visuals and then reports it. The two share
 * selected_piece, and Deselect follows the move so that the piece is set down where it arrived.
 */
#include "presentation/interaction_manager.h"

#include <cmath>

#include "engine/core/box_collider_2d.h"
#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/physics_2d.h"
#include "engine/core/random.h"
#include "match/game_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/visuals_manager.h"
#include "rules/components/board_manager.h"
#include "rules/components/square_behaviours.h"
#include "rules/move_execution.h"

using namespace Tafl;
using engine::Log;

namespace {

// Drops the fraction toward zero, so 2.9 becomes 2. Tiles and pieces are placed at whole
// coordinates, which makes their position the square's own.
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
    // Holds references only, so the observer must not outlive the manager or the piece visual;
    // MoveGamePiece keeps it on the stack for one execution.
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
    // The visual jumps to the destination, and its draw order has to follow because it depends on
    // the row.
    void PieceMoved(const Move& move, const PiecePtr&) override {
        piece_visual_.GetTransform().SetPosition(
            {static_cast<float>(move.to.x), static_cast<float>(move.to.y), 0});
        if (owner_.visuals)
            owner_.visuals->ChangePieceSortOrder(piece_visual_, move.to.y);
    }
    void Capturing(const Capture& capture, bool) override { owner_.CaptureEffects(capture); }

  private:
    InteractionManager& owner_;
    engine::GameObject& piece_visual_;
};

void InteractionManager::Start() {
    gm = GameManager::instance;
    bm = BoardManager::instance;
    visuals = VisualsManager::instance;
    cc = CameraController::instance;
    if (gm)
        replays_ = gm->events.move_to_replay.Subscribe(
            [this](const Move& move) { StartRoutine(ReplayMove(move)); });
}

// The rules are asked first, then the fixture on the destination. Nothing is changed, so a refused
// move leaves the selection as it was.
bool InteractionManager::CheckMove(Vector2 from, Vector2 to) {
    if (!bm->ValidateMove(from, to)) {
        Log::Debug("Invalid move");
        return false;
    }
    return FixtureAllows(Move(Trunc(from.x), Trunc(from.y), Trunc(to.x), Trunc(to.y)));
}

// Blocks a move only when both a fixture and a piece are found and the fixture refuses that piece.
// Without visuals no fixture can be looked up, and the move passes.
bool InteractionManager::FixtureAllows(const Move& move) const {
    const PiecePtr piece = bm->GetPieceAt(move.from.x, move.from.y);
    IObjectInterface* fixture =
        visuals ? FixtureBehaviour(visuals->GetObject(move.to.x, move.to.y)) : nullptr;
    return fixture == nullptr || piece == nullptr || fixture->Walkable(*piece);
}

// Does not check the move: callers do that beforehand. ActionTaken comes after ExecuteMove, so the
// match controller sees the board with the move already made.
void InteractionManager::MoveGamePiece(const Move& move, engine::GameObject& piece) {
    PlayObserver observer(*this, piece);
    ExecuteMove(*bm, move, observer);
    // Always, even when the move won the match: the match controller's referee judges it.
    if (gm)
        gm->ActionTaken(move);
}

// The visual is found before the model forgets the piece.
void InteractionManager::CaptureEffects(const Capture& capture) {
    engine::GameObject* visual = visuals ? visuals->GetPiece(capture.x, capture.y) : nullptr;
    if (visual != nullptr) {
        // The removal runs as its own routine, so the move does not wait for it.
        StartRoutine(visuals->DestroyPiece(engine::Ref<engine::GameObject>(visual)));
    }
}

// Keeps at most one piece picked up by setting down the previous one first. The square is taken
// from the visual's position, which therefore has to agree with the model.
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

// Reads the square from where the piece stands now: after a move that is the destination, after a
// cancelled selection the starting square.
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

// Presses count only during an active match in which the match controller allows interaction, and
// not while the camera is being dragged or zoomed.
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

    // Pieces are tested before tiles, since a piece stands on a tile and a press there would hit
    // both.
    if (engine::BoxCollider2D* hit = engine::Physics2D::OverlapPoint(p, piece_mask)) {
        // The collider may sit on a child of the piece, so the parent is taken as the piece when
        // there is one.
        engine::Transform* parent = hit->GetTransform().Parent();
        engine::GameObject& piece = parent ? parent->GetGameObject() : hit->GetGameObject();
        if (selected_piece.Get() == &piece)
            return;
        // The old selection is dropped before the team is checked, so pressing an opponent's piece
        // also cancels it.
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
        // A press on a piece never goes on to the tile below, so an occupied square is not tried
        // as a destination.
        return;
    }
    engine::BoxCollider2D* tile = engine::Physics2D::OverlapPoint(p, tile_mask);
    if (tile == nullptr || !selected_piece)
        return;
    const engine::Vec3 f = selected_piece->GetTransform().Position();
    const engine::Vec3 t = tile->GetTransform().Position();
    const Vector2 from{f.x, f.y};
    const Vector2 to{t.x, t.y};
    // A refused destination keeps the piece selected, and the player can press another tile.
    if (CheckMove(from, to)) {
        MoveGamePiece(Move(Trunc(from.x), Trunc(from.y), Trunc(to.x), Trunc(to.y)),
                      *selected_piece);
        Deselect();
    }
}

// Replays a computer's or remote player's move with a visible delay. The replay stops when its
// match ends or is left during a wait: it never moves a piece of another match.
engine::Routine InteractionManager::ReplayMove(Move move) {
    if (!gm)
        co_return;
    // The serial identifies the match in which the replay began. It is compared again after each
    // wait, because the match may have been replaced meanwhile.
    const int serial = gm->MatchSerial();
    co_await engine::Wait(kReplayDelay);
    if (!gm || serial != gm->MatchSerial())
        co_return;
    // Checked after the delay, against the position as it is now. Offline moves skip this test.
    if (gm->isOnline() && !(gm->ReceivedMoveAcceptable(move) && FixtureAllows(move))) {
        Log::Write("Dropped a received move that is not acceptable now: " + move.ToString());
        co_return;
    }
    if (cc)
        cc->CenterImmediate({static_cast<float>(move.from.x), static_cast<float>(move.from.y)});
    // Held as a Ref rather than a plain pointer, so that the check after the next wait can tell
    // whether the piece still exists.
    engine::Ref<engine::GameObject> piece =
        visuals ? visuals->GetPiece(move.from.x, move.from.y) : nullptr;
    if (!piece) {
        Log::Write("No piece to move on " + move.from.ToString());
        co_return;
    }
    Select(*piece);
    // With the first delay of 1 second, the move is executed about 1.8 to 2.2 seconds after the
    // replay starts.
    co_await engine::Wait(engine::Random::Shared().Range(kHoldMin, kHoldMax));
    if (!gm || serial != gm->MatchSerial() || !piece)
        co_return;
    MoveGamePiece(move, *piece);
    if (cc)
        cc->CenterCameraOn({static_cast<float>(move.to.x), static_cast<float>(move.to.y)});
    // Comes after MoveGamePiece, so the piece is set down on its destination and the highlighted
    // paths are hidden.
    Deselect();
}
