/*
 * Finds board visuals by position and drives what the player sees during a match. No table links
 * squares to visuals: each lookup scans a container's children, so a visual that has moved is
 * found on its new square without bookkeeping. SetupPools needs a laid board and has to run before
 * HighlightPaths, which only switches on markers from that pool. Pooled markers and team
 * highlights share one parent, through which they are recoloured and removed together. Placing and
 * capturing are routines that spread their steps over timed waits.
 */
#include "presentation/visuals_manager.h"

#include "engine/core/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/particle_system.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"
#include "rules/components/square_behaviours.h"

namespace {

// The child of `container` whose position, truncated toward zero, is (x, y).
engine::GameObject* FindOnSquare(const engine::Ref<engine::GameObject>& container, int x, int y) {
    if (!container)
        return nullptr;
    for (engine::Transform* child : container->GetTransform().Children()) {
        // Truncation maps both (3, 4) and (3.5, 4.5) to square (3, 4), but -0.5 also becomes 0, so
        // a child just left of the board counts as column 0. If two children share a square, the
        // first in child order wins.
        const engine::Vec3 p = child->Position();
        if (static_cast<int>(p.x) == x && static_cast<int>(p.y) == y) {
            return &child->GetGameObject();
        }
    }
    return nullptr;
}

// The fixture behaviour on a fixture visual's own object.
IObjectInterface* FixtureBehaviour(const engine::GameObject& obj) {
    for (const auto& c : obj.Components()) {
        if (!c->IsAlive())
            continue;
        if (auto* behaviour = dynamic_cast<IObjectInterface*>(c.get()))
            return behaviour;
    }
    return nullptr;
}

engine::SpriteRenderer* RendererOf(engine::Transform* t) {
    return t ? t->GetGameObject().GetComponent<engine::SpriteRenderer>() : nullptr;
}

// The colour only: a fading highlight keeps its alpha.
void Tint(engine::GameObject& marker, engine::Color tint) {
    if (auto* r = marker.GetComponentInChildren<engine::SpriteRenderer>(true))
        r->color = {tint.r, tint.g, tint.b, r->color.a};
}

void PlayParticles(engine::GameObject& obj) {
    if (auto* ps = obj.GetComponentInChildren<engine::ParticleSystem>())
        ps->Play();
}

}  // namespace

// The side_marked subscription is made only here: SetTeamColors may fill in a missing gm later but
// does not subscribe.
void VisualsManager::Start() {
    board = BoardManager::instance;
    gm = GameManager::instance;
    if (gm)
        side_marked_ = gm->events.side_marked.Subscribe([this](int team) { HighlightTeam(team); });
}

engine::GameObject* VisualsManager::GetPiece(int x, int y) const {
    return FindOnSquare(pieces, x, y);
}

engine::GameObject* VisualsManager::GetObject(int x, int y) const {
    return FindOnSquare(objects, x, y);
}

engine::GameObject* VisualsManager::GetTile(int x, int y) const {
    return FindOnSquare(tiles, x, y);
}

std::vector<engine::GameObject*> VisualsManager::GetAllPieces() const {
    std::vector<engine::GameObject*> out;
    if (!pieces)
        return out;
    for (engine::Transform* child : pieces->GetTransform().Children()) {
        out.push_back(&child->GetGameObject());
    }
    return out;
}

void VisualsManager::SetTeamColors() {
    if (!board)
        board = BoardManager::instance;
    if (!gm)
        gm = GameManager::instance;
    if (!board || !gm)
        return;
    for (engine::GameObject* visual : GetAllPieces()) {
        const engine::Vec3 p = visual->GetTransform().Position();
        const Tafl::PiecePtr piece =
            board->GetPieceAt(static_cast<int>(p.x), static_cast<int>(p.y));
        auto* renderer = visual->GetComponentInChildren<engine::SpriteRenderer>();
        if (!piece || !renderer)
            continue;
        // The team indexes team_colors directly, so a piece whose team has no colour is skipped
        // and its visual keeps the material it has.
        if (piece->team < 0 || piece->team >= static_cast<int>(gm->team_colors.size()))
            continue;
        // GetMaterial gives the renderer a material of its own, so pieces never share colours.
        renderer->GetMaterial().SetColor("_TeamColor",
                                         gm->team_colors[static_cast<size_t>(piece->team)]);
    }
}

void VisualsManager::SetupPools() {
    if (!board)
        board = BoardManager::instance;
    engine::Scene& scene = GetScene();
    if (marker_parent)
        scene.DestroyImmediate(*marker_parent);
    step_pool.clear();

    engine::GameObject& container = scene.CreateObject("Markers");
    marker_parent = container;
    const auto [w, h] = board->GetDimensions();
    // On an 11 by 11 board a square has 10 others along its row and 10 along its column, hence 11
    // + 11 - 2 = 20.
    const int count = w + h - 2;  // the most squares straight moves from one square reach
    step_pool.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        engine::GameObject& marker = step_marker ? scene.Instantiate(*step_marker, &container)
                                                 : scene.CreateObject("Marker", &container);
        Tint(marker, marker_tint);
        marker.SetActive(false);
        step_pool.emplace_back(marker);
    }
}

// Walks outward from (x, y) in each direction until the edge or an occupied square, lighting one
// pooled marker per reachable square. Markers lit earlier are not switched off here, so HidePaths
// goes first; otherwise those beyond this call's count stay visible on their old squares.
void VisualsManager::HighlightPaths(int x, int y) {
    if (!board)
        board = BoardManager::instance;
    const Tafl::PiecePtr piece = board->GetPieceAt(x, y);
    size_t n = 0;
    for (size_t d = 0; d < 4; ++d) {
        const int dx = board->orth_directions[d * 2];
        const int dy = board->orth_directions[d * 2 + 1];
        for (int sx = x + dx, sy = y + dy; board->Inside(sx, sy) && !board->TileOccupied(sx, sy);
             sx += dx, sy += dy) {
            // A fixture without a behaviour, or a start square without a piece, blocks nothing
            // here.
            if (engine::GameObject* fixture = GetObject(sx, sy)) {
                IObjectInterface* behaviour = FixtureBehaviour(*fixture);
                // A fixture the piece may not stop on is passed over; the squares behind it
                // are still reachable.
                if (behaviour && piece && !behaviour->Walkable(*piece))
                    continue;
            }
            if (n >= step_pool.size())
                return;
            engine::GameObject* marker = step_pool[n].Get();
            // Counted before the null test, so a marker that no longer exists uses up its slot and
            // the next square gets the next marker.
            ++n;
            if (!marker)
                continue;
            marker->GetTransform().SetPosition(
                {static_cast<float>(sx) + 0.5f, static_cast<float>(sy) + 0.5f, 0});
            marker->SetActive(true);
        }
    }
}

void VisualsManager::HidePaths() {
    for (const auto& marker : step_pool) {
        if (marker)
            marker->SetActive(false);
    }
}

void VisualsManager::SetMarkerTint(engine::Color tint) {
    marker_tint = tint;
    if (!marker_parent)
        return;
    for (engine::Transform* child : marker_parent->GetTransform().Children())
        Tint(child->GetGameObject(), tint);
}

// Each call instantiates new highlights, one per piece of the team, beside those still present. As
// children of marker_parent they follow SetMarkerTint and go with the container at the next
// SetupPools.
void VisualsManager::HighlightTeam(int team) {
    if (!board)
        board = BoardManager::instance;
    if (!square_highlight)
        return;
    const auto [w, h] = board->GetDimensions();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Tafl::PiecePtr piece = board->GetPieceAt(x, y);
            if (!piece || piece->team != team)
                continue;
            Tint(GetScene().Instantiate(
                     *square_highlight,
                     {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0},
                     marker_parent.Get()),
                 marker_tint);
        }
    }
}

void VisualsManager::RunAnimation(int x, int y, const std::string& anim) {
    engine::GameObject* piece = GetPiece(x, y);
    if (!piece)
        return;
    if (auto* animator = piece->GetComponentInChildren<engine::Animator>()) {
        animator->SetTrigger(anim);
    }
}

// The visual must already sit on (x, y) for the drop to play; without one, the delay, dust and
// event still happen. piece_set_down fires once on either branch. The dust has its own cleanup
// routine, so this one ends without waiting for it.
engine::Routine VisualsManager::PlacePiece(int x, int y) {
    RunAnimation(x, y, "Drop");
    co_await engine::Wait(kPlaceDelay);
    if (dust) {
        engine::GameObject& puff = GetScene().Instantiate(
            *dust, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.3f, 0});
        PlayParticles(puff);
        piece_set_down.Invoke();
        DestroyParticleSystem(puff);
    } else {
        piece_set_down.Invoke();
    }
}

// Takes the Ref by value so the routine's own frame holds it across the waits. The flash and event
// come at once, the visual goes after 0.75 as the cloud appears, and the effects are removed at
// 1.75 (kCaptureDelay + kDustCloudTime).
engine::Routine VisualsManager::DestroyPiece(engine::Ref<engine::GameObject> obj) {
    if (!obj)
        co_return;
    engine::Scene& scene = GetScene();
    // Remembered: the visual may be gone (the board removed) by the time the cloud comes.
    const engine::Vec3 centre = obj->GetTransform().Position() + engine::Vec3{0.5f, 0.5f, 0};

    engine::Ref<engine::GameObject> flash;
    if (destroy_effect)
        flash = scene.Instantiate(*destroy_effect, centre);
    piece_captured.Invoke();
    co_await engine::Wait(kCaptureDelay);

    engine::Ref<engine::GameObject> cloud;
    if (dust_cloud) {
        engine::GameObject& c = scene.Instantiate(*dust_cloud, centre);
        PlayParticles(c);
        cloud = c;
    }
    if (obj)
        scene.DestroyImmediate(*obj);
    co_await engine::Wait(kDustCloudTime);

    if (flash)
        scene.Destroy(*flash);
    if (cloud)
        scene.Destroy(*cloud);
}

void VisualsManager::DestroyParticleSystem(engine::GameObject& particle) {
    StartRoutine(ParticleCleanup(engine::Ref<engine::GameObject>(particle)));
}

// Polls the effect: with kParticleCheck at 1.0, one that plays for 1.2 is tested at 0, 1 and 2 and
// removed at 2. An object without a particle system goes at the first test.
engine::Routine VisualsManager::ParticleCleanup(engine::Ref<engine::GameObject> particle) {
    while (particle) {
        auto* ps = particle->GetComponentInChildren<engine::ParticleSystem>();
        if (!ps || !ps->IsPlaying())
            break;
        co_await engine::Wait(kParticleCheck);
    }
    if (particle)
        GetScene().Destroy(*particle);
}

// Orders fall as y grows, and within a piece from A to B to C: row 3 gives -3, -4, -5 and row 4
// gives -4, -5, -6. A missing child becomes a null transform, which RendererOf accepts, so that
// step is skipped.
void VisualsManager::ChangePieceSortOrder(engine::GameObject& piece, int y_pos) {
    engine::Transform& root = piece.GetTransform();
    engine::Transform* a = root.ChildCount() > 0 ? root.GetChild(0) : nullptr;
    engine::Transform* b = a && a->ChildCount() > 0 ? a->GetChild(0) : nullptr;
    engine::Transform* c = root.ChildCount() > 1 ? root.GetChild(1) : nullptr;
    if (auto* r = RendererOf(a))
        r->sorting_order = -y_pos;
    if (auto* r = RendererOf(b))
        r->sorting_order = -y_pos - 1;
    if (auto* r = RendererOf(c))
        r->sorting_order = -y_pos - 2;
}

void VisualsManager::AnimationAlert(const std::string& message) {
    if (message == "dice_finished") {
        dice_finished.Invoke();
        return;
    }
    engine::Log::Write(message + " not a known message");
}
