/*
 * Takes a picture of the finished frame, cuts it to the board if asked, and saves it as a PNG.
 * Update starts Capture as a routine, which waits for the end of the frame and then runs Picture,
 * BoardCorners, CropBlock and Write in that order. A step that fails ends the routine through
 * Report, which both logs and shows the reason. Show puts up the notice and starts the routine
 * that hides it again.
 */
#include "ui/screen_shot.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/keys.h"
#include "engine/core/log.h"
#include "engine/gfx/texture.h"
#include "engine/ui/label.h"
#include "match/game_manager.h"
#include "rules/components/board_manager.h"

namespace {

// Halves to even, as the crop rule asks (the default rounding mode).
int RoundEven(float v) {
    // 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<int>(std::nearbyint(v));
}

// The overlay's corners are screen pixels; a larger render needs them scaled too.
engine::DrawList Scaled(engine::DrawList list, int scale) {
    // The list is a copy, so the engine's own last draw list keeps its corners. At scale 2 a
    // corner at (100, 40) moves to (200, 80).
    for (engine::DrawItem& item : list.overlay) {
        for (engine::Vec2& corner : item.corners) {
            corner = corner * static_cast<float>(scale);
        }
    }
    return list;
}

}  // namespace

std::string ScreenShot::FileName(const std::tm& local_time) {
    // The stamp takes 15 characters and the closing zero. Two pictures within one second get the
    // same name, and the later one replaces the earlier, as Write truncates.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local_time);
    return std::string("shot_") + stamp + ".png";
}

engine::RectI ScreenShot::CropBlock(engine::Vec2 a, engine::Vec2 b, int scale,
                                    engine::Vec2i image) {
    // Rounding comes before scaling, so a larger picture is cut along the same screen pixels. The
    // size is rounded from the difference of the corners: 10.4 to 20.6 gives x 10 and width 10, at
    // scale 2 x 20 and width 20.
    engine::RectI r{RoundEven(a.x) * scale, RoundEven(a.y) * scale, RoundEven(b.x - a.x) * scale,
                    RoundEven(b.y - a.y) * scale};
    // A board that starts left of or below the picture is cut at its edge, and so is one
    // that reaches past the right or top.
    if (r.x < 0) {
        // The part beyond the edge comes off the width before x is reset: x -6 with width 40
        // becomes x 0 with width 34.
        r.w += r.x;
        r.x = 0;
    }
    if (r.y < 0) {
        r.h += r.y;
        r.y = 0;
    }
    // A block wholly outside the picture would get a negative size here; it becomes 0, which
    // Capture takes as the board being off the screen.
    r.w = std::max(0, std::min(r.w, image.x - r.x));
    r.h = std::max(0, std::min(r.h, image.y - r.y));
    return r;
}

void ScreenShot::Start() {
    board = BoardManager::instance;
    if (engine::Engine::HasActive()) {
        if (const engine::Settings* store = engine::Engine::Active().GetSettings();
            store != nullptr && store->HasKey(kPathSetting)) {
            output_path = store->GetString(kPathSetting);
        }
    }
}

void ScreenShot::Update() {
    if (engine::Input::KeyDown(engine::keys::Letter('i')) && BoardShown()) {
        StartRoutine(Capture());
    }
}

bool ScreenShot::BoardShown() const {
    if (!board || !board->Get()) {
        return false;
    }
    // The board model outlives its match: on the menu it is not on screen.
    return !GameManager::instance || GameManager::instance->state == GameManager::PlayerState::Game;
}

std::shared_ptr<engine::Texture> ScreenShot::Picture() const {
    if (capture) {
        return capture(scale);
    }
    engine::Engine& engine = engine::Engine::Active();
    // A scale of 1 or less means the plain screen; Capture raises the scale to 1 for the crop to
    // match.
    if (scale <= 1) {
        return engine.CaptureScreen();
    }
    const engine::Vec2i screen = engine.ScreenSize();
    // Draws the last frame's list again into a larger target: an 800 by 600 screen at scale 2
    // gives 1600 by 1200.
    return engine.GetPlatform().RenderToTexture(Scaled(engine.LastDrawList(), scale),
                                                {screen.x * scale, screen.y * scale});
}

bool ScreenShot::BoardCorners(engine::Vec2& a, engine::Vec2& b) const {
    const engine::Camera* camera = engine::Camera::Main();
    if (!board || !board->Get() || camera == nullptr) {
        return false;
    }
    const auto w = static_cast<float>(board->Width());
    const auto h = static_cast<float>(board->Height());
    const float screen_h = static_cast<float>(camera->ScreenSize().y);
    // The camera counts pixels from the top; the crop counts them from the bottom.
    const engine::Vec2 lo = camera->WorldToScreen({-0.25f, -0.25f, 0});
    const engine::Vec2 hi = camera->WorldToScreen({w + 0.25f, h + 0.25f, 0});
    // On a screen 600 pixels high, a point 550 from the top is 50 from the bottom. The flip also
    // makes lo the lower corner, as CropBlock expects.
    a = {lo.x, screen_h - lo.y};
    b = {hi.x, screen_h - hi.y};
    return true;
}

engine::Routine ScreenShot::Capture() {
    co_await engine::EndOfFrame();
    const std::shared_ptr<engine::Texture> shot = Picture();
    if (!shot) {
        Report("Screenshot not taken: this platform cannot read the screen back");
        co_return;
    }
    std::vector<uint8_t> png;
    engine::Vec2 a;
    engine::Vec2 b;
    // Without a board or a main camera the whole picture is saved instead.
    if (crop_board && BoardCorners(a, b)) {
        const engine::RectI block = CropBlock(a, b, std::max(scale, 1), shot->Size());
        if (block.w <= 0 || block.h <= 0) {
            Report("Screenshot not taken: the board is off the screen");
            co_return;
        }
        png = shot->Crop(block)->EncodePngRgb();
    } else {
        png = shot->EncodePngRgb();
    }

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The two are simply joined, so output_path must bring its own separator.
    const std::string path = output_path + FileName(local);
    std::string error;
    if (!Write(path, png, error)) {
        Report("Screenshot not saved to " + path + ": " + error);
        co_return;
    }
    engine::Log::Write("Screenshot save to: " + path);
    Show("Screenshot saved: " + path);
}

bool ScreenShot::Write(const std::string& path, const std::vector<uint8_t>& png,
                       std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    // The error_code overloads are used so that a missing or forbidden folder does not throw
    // inside the routine.
    if (!folder.empty() && !std::filesystem::is_directory(folder, made)) {
        std::filesystem::create_directories(folder, made);
    }
    // A folder that could not be made shows as the open's own error.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        // Closing flushes what is still buffered, so a write that fails only then is caught by the
        // check below.
        out.close();
    }
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

void ScreenShot::Report(const std::string& failure) {
    engine::Log::Write(failure);
    Show(failure);
}

void ScreenShot::Show(const std::string& line) {
    // The text is set before the notice appears, so an old line is not seen first.
    if (engine::Label* text = notice_text.Get()) {
        text->text = line;
    }
    if (engine::GameObject* shown = notice.Get()) {
        shown->SetActive(true);
        // The earlier hiding routine is stopped, or it would take the new notice down before its
        // notice_seconds are over.
        StopRoutine(notice_routine_);
        notice_routine_ = StartRoutine(HideNotice());
    }
}

engine::Routine ScreenShot::HideNotice() {
    co_await engine::Wait(notice_seconds);
    if (engine::GameObject* shown = notice.Get()) {
        shown->SetActive(false);
    }
}
