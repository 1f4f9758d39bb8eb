/*
 * Turns a picture of text rows into a board with one tile per character, so that a test can lay
 * out a position by eye and a malformed picture stops it with an exception.
 */
#include "tests/support/diagram_board.h"

#include <memory>
#include <stdexcept>

using namespace Tafl;

namespace {

PiecePtr MakePiece(std::string_view type, int team) {
    return std::make_shared<Piece>(Piece{std::string(type), team, true});
}

ObjectPtr MakeObject(std::string_view type) {
    return std::make_shared<Object>(Object{std::string(type), true});
}

}  // namespace

BoardPtr DiagramBoard(const std::vector<std::string>& rows, Rules rules) {
    auto board = std::make_shared<Board>();
    board->height = static_cast<int>(rows.size());
    // The first row sets the width that the others must match; at() throws std::out_of_range when
    // the picture has no rows.
    board->width = static_cast<int>(rows.at(0).size());
    board->rules = rules;
    board->tiles.resize(size_t(board->width * board->height));
    for (int y = 0; y < board->height; ++y) {
        // The picture runs from the top down while y grows upwards, so with 7 rows y = 0 reads
        // rows[6] and y = 6 reads rows[0].
        const std::string& row = rows[size_t(board->height - 1 - y)];
        if (static_cast<int>(row.size()) != board->width)
            throw std::logic_error("ragged diagram");
        for (int x = 0; x < board->width; ++x) {
            // A new tile for each square: the board holds tiles by pointer, and a shared one would
            // put the same piece on several squares.
            auto tile = std::make_shared<Tile>();
            tile->type = std::string(kGrass);
            tile->x = x;
            tile->y = y;
            switch (row[size_t(x)]) {
                case '.':
                    break;
                case 't':
                    tile->piece = MakePiece(kSwede, 0);
                    break;
                case 'T':
                    tile->piece = MakePiece(kSwede, 1);
                    break;
                case 'K':
                    tile->piece = MakePiece(kKing, 1);
                    break;
                case 'k':
                    tile->piece = MakePiece(kKing, 0);
                    break;
                case 'h':
                    tile->obj = MakeObject(kKingsThrone);
                    break;
                case 'x':
                    tile->obj = MakeObject(kExit);
                    break;
                case 'H':
                    tile->obj = MakeObject(kKingsThrone);
                    tile->piece = MakePiece(kKing, 1);
                    break;
                case 'X':
                    tile->obj = MakeObject(kExit);
                    tile->piece = MakePiece(kKing, 1);
                    break;
                default:
                    throw std::logic_error(std::string("unknown diagram cell ") + row[size_t(x)]);
            }
            // Row by row from the bottom: on a board 7 wide, (3, 4) lands in slot 3 + 4 * 7 = 31.
            board->tiles[size_t(x + y * board->width)] = std::move(tile);
        }
    }
    return board;
}
