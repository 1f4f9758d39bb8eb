#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/ui/control.h"

class GameManager;
class GameSettings;
class Maps;
class UIManager;

// What the world saw of the primary pointer: a press the screens took never counts here.
class WorldPresses : public engine::Component {
  public:
    int world_downs = 0;

  protected:
    void Update() override;
};

// The screens as the game builds them, on the headless platform, with the real match
// controller, rules engine and map catalogue, and the stored settings in `data_dir`.
class UiTestScene {
  public:
    // `played_before`: store the key first, so the first-start prompt stays away.
    // `whole_game`: the whole game scene (board, pointer input, camera) as the program builds it.
    explicit UiTestScene(const std::filesystem::path& data_dir, bool played_before = true,
                         engine::Vec2i screen = {1080, 1920}, bool whole_game = false);

    engine::HeadlessDriver& Driver() { return *driver_; }
    GameManager& Gm();
    UIManager& Ui();
    Maps& Catalogue();
    GameSettings& Settings();
    WorldPresses& World() { return *world_; }

    // An object under the canvas by its path ("Menu/Content/Column/Play AI"); fails the test
    // when it is missing.
    engine::GameObject& Object(const std::string& path);
    template <class T>
    T& Get(const std::string& path) {
        T* found = Object(path).GetComponent<T>();
        if (found == nullptr) {
            throw std::runtime_error("no such component on " + path);
        }
        return *found;
    }
    bool Shown(const std::string& path) { return Object(path).ActiveInHierarchy(); }

    // The screen position of the centre of a control (as laid out in the last frame), or of a
    // point given as a fraction of its rect.
    engine::Vec2 ScreenPoint(const engine::Control& control, engine::Vec2 fraction = {0.5f, 0.5f});
    // A press and release at the control like a player's tap, then one more frame.
    void Tap(const std::string& path, engine::Vec2 fraction = {0.5f, 0.5f});
    void TapAt(engine::Vec2 screen_px);
    // On the set-up screen: opens the map list and taps the row of the map called `name`.
    void ChooseMap(const std::string& name);
    // Whole game: lets a camera glide end, then taps the centre of board square (x, y).
    void SettleCamera();
    void TapSquare(int x, int y);

  private:
    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::GameObject* canvas_ = nullptr;
    WorldPresses* world_ = nullptr;
};

// A fresh folder for one test's stored settings, removed afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};
