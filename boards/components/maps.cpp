/*
 * Builds the catalogue of maps and their preview pictures. LoadCatalogue reads the list, parses
 * and filters each board, then draws one preview per kept map, so `maps`, `map_names` and
 * `previews` share an index. CreatePreview scales five icons to the square size and copies one per
 * tile. The lookups search by name; the one taking rules draws a further preview only when the
 * rules change the picture, and caches it under the map's index.
 */
#include "boards/components/maps.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "boards/serialize.h"
#include "engine/base/text_lines.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/texture.h"
#include "rules/board_fixtures.h"
#include "rules/types.h"

using engine::SplitLines;

namespace {

// Area-averaged resampling: every target pixel is the mean of the source pixels under it, so
// shrinking a detailed icon keeps its shapes instead of aliasing.
std::shared_ptr<engine::Texture> ResamplePixels(const engine::Texture& src, int size) {
    auto out = std::make_shared<engine::Texture>(size, size);
    if (src.Width() == 0 || src.Height() == 0)
        return out;
    const double sx = static_cast<double>(src.Width()) / size;
    const double sy = static_cast<double>(src.Height()) / size;
    for (int y = 0; y < size; ++y) {
        const int y0 = static_cast<int>(y * sy);
        // Rounding outwards takes in partly covered rows: 100 source rows onto 30 give target row
        // 1 the source rows 3 to 6. The max keeps at least one row in the range.
        const int y1 = std::max(y0 + 1, static_cast<int>(std::ceil((y + 1) * sy)));
        for (int x = 0; x < size; ++x) {
            const int x0 = static_cast<int>(x * sx);
            const int x1 = std::max(x0 + 1, static_cast<int>(std::ceil((x + 1) * sx)));
            // Colours weighted by alpha so transparent texels do not darken the edges.
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int v = y0; v < y1 && v < src.Height(); ++v) {
                for (int u = x0; u < x1 && u < src.Width(); ++u) {
                    const engine::Color c = src.GetPixel(u, v);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                    ++n;
                }
            }
            if (n == 0 || a <= 0)
                continue;
            // Colour is divided by the alpha sum, but alpha by the pixel count. One opaque red
            // pixel among three clear ones gives full red at alpha 0.25, not a darkened red.
            out->SetPixel(x, y, {r / a, g / a, b / a, a / static_cast<float>(n)});
        }
    }
    return out;
}

// One icon brought to block x block pixels: drawn over the whole of an off-screen render target
// when the platform has one, resampled pixel by pixel when it does not (headless).
std::shared_ptr<engine::Texture> ScaleIcon(const std::shared_ptr<engine::Texture>& icon,
                                           int block) {
    // A missing or empty icon still yields a texture of block size, so CreatePreview can
    // dereference every picture.
    if (!icon || icon->Width() == 0 || icon->Height() == 0) {
        return std::make_shared<engine::Texture>(block, block);
    }
    if (engine::Engine::HasActive()) {
        engine::DrawList list;
        list.clear = engine::Color::Clear();
        // The view and the unit-square corners below belong together; changing one alone would
        // stop the icon from filling the target.
        list.view = {{0.5f, 0.5f}, 0.5f};
        engine::DrawItem item;
        item.texture = icon;
        item.src = {0, 0, icon->Width(), icon->Height()};
        item.corners[0] = {0, 0};
        item.corners[1] = {1, 0};
        item.corners[2] = {1, 1};
        item.corners[3] = {0, 1};
        list.world.push_back(item);
        // A null result falls through to the resampling below.
        if (auto rendered =
                engine::Engine::Active().GetPlatform().RenderToTexture(list, {block, block})) {
            return rendered;
        }
    }
    return ResamplePixels(*icon, block);
}

// The values index the `pictures` array in CreatePreview, so both must keep the same order.
enum Picture { kAttacker, kDefender, kKing, kExit, kBlank };

// A throne is drawn as a blank square: it shows only once the King has left it.
Picture PictureOf(const Tafl::Tile& tile) {
    // A piece hides whatever fixture it stands on, and the king is tested before the team because
    // he has a picture of his own. Any other piece not of kAttackers is drawn as a defender.
    if (tile.piece) {
        if (tile.piece->IsKing()) {
            return kKing;
        }
        return tile.piece->team == Tafl::kAttackers ? kAttacker : kDefender;
    }
    return tile.obj && tile.obj->type == Tafl::kExit ? kExit : kBlank;
}

// Compares index by index, so both boards need the same number of tiles; GetPreview passes a map
// and its altered clone.
bool SamePictures(const Tafl::Board& a, const Tafl::Board& b) {
    for (size_t i = 0; i < a.tiles.size(); ++i) {
        if (PictureOf(*a.tiles[i]) != PictureOf(*b.tiles[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

void Maps::LoadCatalogue() {
    maps.clear();
    map_names.clear();
    previews.clear();
    // These are keyed by index into `maps`, so entries kept from an earlier load could show
    // another map's picture.
    rule_previews_.clear();

    std::string list = map_list;
    // A list set in `map_list` wins; the file is read only when that is empty and an engine is
    // active.
    if (list.empty() && engine::Engine::HasActive()) {
        std::string error;
        if (auto text = engine::Engine::Active().GetResources().LoadText(map_list_path, &error)) {
            list = *text;
        } else {
            engine::Log::Write("Map list not found: " + error);
        }
    }

    for (const std::string& line : SplitLines(list)) {
        std::string error;
        std::optional<std::string> text;
        // Without an active engine `text` stays empty, and every line is logged as "no resources"
        // and skipped.
        if (engine::Engine::HasActive()) {
            text = engine::Engine::Active().GetResources().LoadText(map_folder + line, &error);
        }
        if (!text) {
            engine::Log::Write("Map " + line +
                               " skipped: " + (error.empty() ? "no resources" : error));
            continue;
        }
        Tafl::BoardPtr board;
        try {
            // Throws on malformed or unsound boards, so one bad map costs only its own line. A
            // board that gets through has all its tiles, which CreatePreview relies on.
            board = Serialize::JsonToBoard(*text);
        } catch (const std::exception& e) {
            engine::Log::Write("Map " + line + " skipped: " + e.what());
            continue;
        }
        if (!board || !Acceptable(*board, line))
            continue;
        maps.push_back(board);
        map_names.push_back(board->name);
    }

    // Drawn in a second pass over the kept maps, which gives each preview the index of its map.
    previews.reserve(maps.size());
    for (const auto& board : maps)
        previews.push_back(CreatePreview(*board));
}

bool Maps::Acceptable(const Tafl::Board& board, const std::string& line) const {
    // With more columns than preview pixels, CreatePreview's whole-number division would give
    // squares of 0 pixels.
    if (board.width < 1 || board.width > preview_res) {
        engine::Log::Write("Map " + line + " refused: width " + std::to_string(board.width) +
                           " is outside 1.." + std::to_string(preview_res));
        return false;
    }
    if (board.height < 1 || board.height > board.width) {
        engine::Log::Write("Map " + line + " refused: height " + std::to_string(board.height) +
                           " must be 1.." + std::to_string(board.width) + " (no taller than wide)");
        return false;
    }
    return true;
}

std::shared_ptr<engine::Texture> Maps::CreatePreview(const Tafl::Board& board) const {
    const int res = preview_res;
    const int w = board.width;
    const int h = board.height;
    // Both come from the width and serve both axes: the maps are no taller than wide.
    const int block = res / w;
    // Half of the pixels the division leaves over: at 512 pixels and 11 columns a block is 46, 6
    // pixels remain and the margin is 3, so column 10 starts at 3 + 460 = 463.
    const int margin = (res % w) / 2;

    // Scaled once per preview rather than once per tile, and listed in the order of Picture.
    const std::shared_ptr<engine::Texture> pictures[] = {
        ScaleIcon(attacker_icon, block), ScaleIcon(defender_icon, block),
        ScaleIcon(king_icon, block), ScaleIcon(exit_icon, block), ScaleIcon(blank_icon, block)};

    auto preview = std::make_shared<engine::Texture>(res, res);
    preview->Fill(engine::Color::Clear());
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const Tafl::Tile& tile = *board.tiles[static_cast<size_t>(x + y * w)];
            preview->CopyRegion(*pictures[PictureOf(tile)], {0, 0, block, block},
                                {margin + x * block, margin + y * block});
        }
    }
    preview->Apply();
    return preview;
}

Tafl::BoardPtr Maps::GetMap(const std::string& name) const {
    for (const auto& board : maps) {
        if (board->name == name)
            return Serialize::DeepClone(board);
    }
    return nullptr;
}

std::shared_ptr<engine::Texture> Maps::GetPreview(const std::string& name) const {
    // Tests before decrementing, so the unsigned index runs from the last map down to 0 and an
    // empty list is skipped.
    for (size_t i = maps.size(); i-- > 0;) {
        if (maps[i]->name == name)
            return previews[i];
    }
    return nullptr;
}

std::shared_ptr<engine::Texture> Maps::GetPreview(const std::string& name,
                                                  const Tafl::Rules& rules) {
    for (size_t i = maps.size(); i-- > 0;) {
        if (maps[i]->name != name)
            continue;
        BoardRules laid;
        // Works on a clone because the fixtures are about to be moved; the master must keep its
        // own. The rules are set before ApplyRuleFixtures, which lays the fixtures out by them.
        laid.board = Serialize::DeepClone(maps[i]);
        laid.board->rules = rules;
        ApplyRuleFixtures(laid);
        // Thrones and blank squares share a picture, so a change of throne alone reuses the map's
        // own preview.
        if (SamePictures(*maps[i], *laid.board))
            return previews[i];
        // The key holds just the two flags that move fixtures, so rules differing elsewhere share
        // a picture. operator[] adds a null entry on first use, and the reference lets the new
        // drawing be stored there.
        std::shared_ptr<engine::Texture>& drawn =
            rule_previews_[{i, rules.kings_throne, rules.corner_exit}];
        if (!drawn)
            drawn = CreatePreview(*laid.board);
        return drawn;
    }
    return nullptr;
}
