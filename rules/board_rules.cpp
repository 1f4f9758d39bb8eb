/*
 * Creates and edits the tile model that the other rule operations read. The piece and object
 * accessors check bounds themselves, so callers may probe squares off the board, but a board must
 * be set first.
 */
#include "rules/board_rules.h"

#include <memory>

using namespace Tafl;

BoardRules::BoardRules() = default;

PiecePtr BoardRules::GetPieceAt(int x, int y) const {
    return Inside(x, y) ? GetTileAt(x, y).piece : nullptr;
}

ObjectPtr BoardRules::GetObjectAt(int x, int y) const {
    return Inside(x, y) ? GetTileAt(x, y).obj : nullptr;
}

void BoardRules::SetObjectAt(int x, int y, ObjectPtr obj) {
    if (Inside(x, y)) {
        GetTileAt(x, y).obj = std::move(obj);
    }
}

void BoardRules::DefaultBoard(int width, int height, const std::string& theme) {
    board = std::make_shared<Board>();
    board->width = width;
    board->height = height;
    board->tiles.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto tile = std::make_shared<Tile>();
            tile->type = theme;
            tile->x = x;
            tile->y = y;
            // Index reads board->width, so the size is set before this loop. Each slot gets a tile
            // because GetTileAt dereferences without a null test.
            board->tiles[Index(x, y)] = std::move(tile);
        }
    }
}

std::shared_ptr<BoardRules> BoardRules::SearchSnapshot() const {
    auto snapshot = std::make_shared<BoardRules>();
    // The tile list stays empty, so GetTileAt must not be used on the snapshot.
    snapshot->board =
        std::make_shared<Board>(Board{board->name, board->width, board->height, {}, board->rules});
    snapshot->history_t0 = history_t0;
    snapshot->history_t1 = history_t1;
    return snapshot;
}
