#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
class Label;
class Texture;
}  // namespace engine
class BoardManager;

// Saves a picture of the screen when the key I goes down while a board is shown (in a match,
// not on the menu): a PNG named "shot_yyyyMMddTHHmmss.png" (local time) in `output_path`,
// taken after the frame is drawn, at `scale` times the screen's pixels, and by default
// cropped to the board with a quarter square around it. The folder is made when missing.
// Where the file went, or why it could not be written, is logged and shown on `notice`; the
// game goes on.
class ScreenShot : public engine::Component {
  public:
    // Folder prefix of the files, relative to the working directory; ends with a separator.
    // The scene points it into the data folder; the stored setting "screenshot_path"
    // replaces it at start.
    static constexpr const char* kPathSetting = "screenshot_path";
    std::string output_path = "Assets/Screenshots/";
    int scale = 1;
    bool crop_board = true;
    // Shown for `notice_seconds` after each picture, `notice_text` telling where it went;
    // either may be unset.
    engine::Ref<engine::GameObject> notice;
    engine::Ref<engine::Label> notice_text;
    float notice_seconds = 4;

    // Takes the picture: the screen at `scale` times its size, rows bottom up. Defaults to the
    // platform's capture (render at the larger size when scale > 1); tests put in their own.
    std::function<std::shared_ptr<engine::Texture>(int scale)> capture;

    // "shot_" + yyyyMMdd + "T" + HHmmss + ".png".
    static std::string FileName(const std::tm& local_time);
    // The block (left, bottom, width, height; pixels from the bottom left) of a picture of
    // `image` pixels taken at `scale`, given the board's lower-left and upper-right corners
    // with their margin as screen points `a` and `b` (pixels, origin bottom left, at scale 1):
    // rounded half to even, scaled, then clipped to the picture.
    static engine::RectI CropBlock(engine::Vec2 a, engine::Vec2 b, int scale, engine::Vec2i image);

    // The routine the key starts; public so a caller can take a picture without the key.
    engine::Routine Capture();

  protected:
    void Start() override;
    void Update() override;

  private:
    // A match's board is on the screen (not the menu with the last match's board model).
    bool BoardShown() const;
    std::shared_ptr<engine::Texture> Picture() const;
    // Writes the PNG into `path`, making its folder; false and `error` set when it cannot.
    static bool Write(const std::string& path, const std::vector<uint8_t>& png, std::string& error);
    // Logs a picture that could not be taken or written, and shows it.
    void Report(const std::string& failure);
    void Show(const std::string& line);
    engine::Routine HideNotice();
    // The board with its margin, in screen points at scale 1, origin bottom left.
    bool BoardCorners(engine::Vec2& a, engine::Vec2& b) const;

    engine::Ref<BoardManager> board;
    engine::RoutineId notice_routine_{};
};
