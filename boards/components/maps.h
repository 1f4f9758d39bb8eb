#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/singleton.h"
#include "rules/board.h"

namespace engine {
class Texture;
}

// The catalogue of built-in maps. At start it reads the list of map files, loads each map's
// board text through the engine's resources and draws one square preview per map. Callers get
// deep copies (GetMap) so a match never changes the masters.
//
// A list line naming a missing or unreadable map, or a map the preview cannot lay out (width
// outside 1..preview_res, taller than wide), is logged and left out: every kept map has a
// preview at the same index.
class Maps : public engine::Singleton<Maps> {
  public:
    // Set in the scene. When `map_list` is empty the list is read from `map_list_path`.
    std::string map_list;
    std::string map_list_path = "maps/list.txt";
    std::string map_folder = "maps/";
    int preview_res = 512;
    std::shared_ptr<engine::Texture> attacker_icon;
    std::shared_ptr<engine::Texture> defender_icon;
    std::shared_ptr<engine::Texture> king_icon;
    std::shared_ptr<engine::Texture> exit_icon;
    std::shared_ptr<engine::Texture> blank_icon;

    // Filled at start, in list order.
    std::vector<Tafl::BoardPtr> maps;
    std::vector<std::string> map_names;
    std::vector<std::shared_ptr<engine::Texture>> previews;

    // The masters themselves: do not change them.
    const std::vector<Tafl::BoardPtr>& GetMaps() const { return maps; }
    // A deep copy of the first map named `name`; null when none is.
    Tafl::BoardPtr GetMap(const std::string& name) const;
    const std::vector<std::string>& GetMapNames() const { return map_names; }
    // The preview of the last map named `name`; null when none is.
    std::shared_ptr<engine::Texture> GetPreview(const std::string& name) const;
    // The same map as a match with `rules` lays it out: the throne and the corner exits follow
    // the flags, as the board builder places them. The map's own preview when that looks the
    // same; any other look is drawn once and kept.
    std::shared_ptr<engine::Texture> GetPreview(const std::string& name, const Tafl::Rules& rules);

    // Reads the list and the maps and draws the previews; what Start does. Replaces any
    // catalogue loaded before.
    void LoadCatalogue();
    // The preview of one map, `preview_res` pixels square, pixel (0, 0) at the bottom left.
    std::shared_ptr<engine::Texture> CreatePreview(const Tafl::Board& board) const;

  protected:
    void Awake() override { ClaimInstance(); }
    void Start() override { LoadCatalogue(); }

  private:
    bool Acceptable(const Tafl::Board& board, const std::string& line) const;

    // Previews drawn for other rules: by map index, throne flag, corner-exit flag.
    std::map<std::tuple<size_t, bool, bool>, std::shared_ptr<engine::Texture>> rule_previews_;
};
