/*
 * Copies a board, tile, piece or object with everything it points to. Copy duplicates a record,
 * and the matching Fix then replaces the pointers inside it with copies. Each DeepClone call
 * starts with a fresh Cloner, so sharing is preserved within one call but not between calls.
 */
#include <memory>
#include <unordered_map>

#include "boards/serialize.h"

using namespace Tafl;

namespace {

// Maps every original record to its copy, so records shared in the original stay shared.
class Cloner {
  public:
    template <typename T>
    std::shared_ptr<T> Copy(const std::shared_ptr<T>& original) {
        if (original == nullptr)
            return nullptr;
        auto& slot = copies_[original.get()];
        if (slot == nullptr) {
            auto copy = std::make_shared<T>(*original);
            // Stored before Fix descends, so the same record met again further down finds this
            // copy.
            slot = copy;
            Fix(*copy);
            return copy;
        }
        return std::static_pointer_cast<T>(slot);
    }

  private:
    void Fix(Board& board) {
        for (TilePtr& tile : board.tiles)
            tile = Copy(tile);
    }
    void Fix(Tile& tile) {
        tile.piece = Copy(tile.piece);
        tile.obj = Copy(tile.obj);
    }
    // Pieces and objects hold no pointers to follow; the empty overloads let Copy treat all
    // records alike.
    void Fix(Piece&) {}
    void Fix(Object&) {}

    std::unordered_map<const void*, std::shared_ptr<void>> copies_;
};

}  // namespace

namespace Serialize {

BoardPtr DeepClone(const BoardPtr& board) {
    return Cloner().Copy(board);
}
TilePtr DeepClone(const TilePtr& tile) {
    return Cloner().Copy(tile);
}
PiecePtr DeepClone(const PiecePtr& piece) {
    return Cloner().Copy(piece);
}
ObjectPtr DeepClone(const ObjectPtr& obj) {
    return Cloner().Copy(obj);
}

}  // namespace Serialize
