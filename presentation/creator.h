#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/singleton.h"

namespace engine {
struct Sprite;
}
class BoardManager;
class VisualsManager;

// Builds the current board's scene objects when a match starts (after writing the throne and
// the corner exits that the rule flags ask for into the model) and removes them afterwards.
//
// Tiles are named "x_y" and sit at (x, y, 0) under "Tiles"; pieces and fixtures have no names
// and sit on their tile's position under "Pieces" and "Objects"; the frame is "Board Edge".
// The three containers must exist. Templates are read from
// template_folder + "Tiles/" + theme, + "Pieces/" + piece type, + "Objects/" + fixture type.
class Creator : public engine::Singleton<Creator> {
  public:
    // Set in the scene.
    std::shared_ptr<engine::Sprite> border;
    std::shared_ptr<engine::Sprite> corner;
    std::shared_ptr<engine::Sprite> shadow;
    engine::Vec3 shadow_offset;
    float shadow_scale = 1;
    std::string theme_list;  // text: the themes "Random" may pick, one per line
    std::string template_folder = "Prefabs/";

    // Taken at start.
    engine::Ref<BoardManager> bm;
    engine::Ref<VisualsManager> visuals;

    void SpawnBoard();
    // The board's objects built again over the model's position, in the theme they had (a
    // "Random" board keeps the theme it was given).
    void RebuildBoard();
    void RemoveBoard();
    std::vector<std::string> FindThemes() const;
    void ToggleExits(bool enabled);
    void CreateBorders();
    void RemoveBorder();

  protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

  private:
    void Build(const std::string& theme);
    std::string theme_;  // of the last board built
};
