// What the page's tests ask the running game, as JSON text: where a control or a board square
// is on the screen (canvas pixels) and how far the match has come. Read only.
#include <emscripten.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "presentation/interaction_manager.h"
#include "rules/components/board_manager.h"

namespace {

// The control at `path` under the screens' canvas, when it is shown.
const engine::Control* Shown(const std::string& path) {
    engine::GameObject* ui = engine::Engine::Active().GetScene().Find("UI");
    engine::Transform* found = ui ? ui->GetTransform().Find(path) : nullptr;
    if (found == nullptr || !found->GetGameObject().ActiveInHierarchy()) {
        return nullptr;
    }
    return found->GetGameObject().GetComponent<engine::Control>();
}

std::string Control(const std::string& path) {
    const engine::Control* control = Shown(path);
    if (control == nullptr) {
        return "null";
    }
    engine::Engine& engine = engine::Engine::Active();
    const engine::GameObject* ui = engine.GetScene().Find("UI");
    const float scale = ui->GetComponent<engine::Canvas>()->ScaleFactor(engine.ScreenSize());
    const engine::Rect r = control->CanvasRect();
    char text[160];
    std::snprintf(text, sizeof text, "{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}", r.x * scale,
                  r.y * scale, r.w * scale, r.h * scale);
    return text;
}

std::string Text(const std::string& path) {
    const auto* label = dynamic_cast<const engine::Label*>(Shown(path));
    return label == nullptr ? "null" : nlohmann::json(label->text).dump();
}

std::string Square(int x, int y) {
    const engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) {
        return "null";
    }
    const engine::Vec2 p = camera->WorldToScreen({x + 0.5f, y + 0.5f, 0});
    char text[80];
    std::snprintf(text, sizeof text, "{\"x\":%.1f,\"y\":%.1f}", p.x, p.y);
    return text;
}

std::string State() {
    const GameManager* gm = GameManager::instance.Get();
    const BoardManager* bm = BoardManager::instance.Get();
    const InteractionManager* im = InteractionManager::instance.Get();
    if (gm == nullptr || bm == nullptr || im == nullptr) {
        return "null";
    }
    char text[240];
    std::snprintf(text, sizeof text,
                  "{\"state\":\"%s\",\"active\":%s,\"team\":%d,\"width\":%d,"
                  "\"selected\":%s,\"moves\":[%zu,%zu]}",
                  PlayerStateName(gm->state), gm->game_active ? "true" : "false", gm->player_team,
                  bm->board ? bm->Width() : 0, im->selected_piece ? "true" : "false",
                  bm->history_t0.size(), bm->history_t1.size());
    return text;
}

}  // namespace

// "control:Menu/Content/Column/Play AI" (its rect), "text:Game/Opponent/Name" (a label's text),
// "square:4,7" or "state"; the answer goes into `out`
// (`size` bytes); its length, or -1 when it does not fit.
extern "C" EMSCRIPTEN_KEEPALIVE int tafl_probe(const char* what, char* out, int size) {
    const std::string question = what;
    std::string answer = "null";
    int x = 0, y = 0;
    if (question.rfind("control:", 0) == 0) {
        answer = Control(question.substr(8));
    } else if (question.rfind("text:", 0) == 0) {
        answer = Text(question.substr(5));
    } else if (std::sscanf(question.c_str(), "square:%d,%d", &x, &y) == 2) {
        answer = Square(x, y);
    } else if (question == "state") {
        answer = State();
    }
    if (static_cast<int>(answer.size()) >= size) {
        return -1;
    }
    std::memcpy(out, answer.c_str(), answer.size() + 1);
    return static_cast<int>(answer.size());
}
