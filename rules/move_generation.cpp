#include "rules/move_generation.h"

using namespace Tafl;

void GenerateMoves(const Tiles& board_state, int width, int height, const std::array<int, 8>& dirs,
                   int team, std::vector<Move>& out) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const PiecePtr& piece = board_state[size_t(x + y * width)]->piece;
            if (piece == nullptr || piece->team != team) {
                continue;
            }
            const bool king = piece->IsKing();
            for (size_t d = 0; d < dirs.size(); d += 2) {
                int tx = x + dirs[d];
                int ty = y + dirs[d + 1];
                for (; tx >= 0 && tx < width && ty >= 0 && ty < height;
                     tx += dirs[d], ty += dirs[d + 1]) {
                    const Tile& square = *board_state[size_t(tx + ty * width)];
                    if (square.piece != nullptr) {
                        break;
                    }
                    if (square.obj == nullptr || king) {
                        out.emplace_back(x, y, tx, ty);
                    }
                }
            }
        }
    }
}
