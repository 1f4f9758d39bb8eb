#pragma once

#include <array>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/move.h"
#include "rules/position.h"

// The rule operations of the board being played: geometry, movement, captures, victory and the
// per-side move history. Plain C++ with no engine type, so the computer opponent, the board
// tool and the server use the very same code; the game's BoardManager component derives from it.
//
// Operations that take a `board_state` work on that tiles array (the live one, or a search's
// copy) but read width, height and rules from the current board. They never change it.
class BoardRules {
  public:
    BoardRules();
    virtual ~BoardRules() = default;

    // The board being played; replaced by assignment when a match starts.
    Tafl::BoardPtr board;
    std::vector<Tafl::Move> history_t0;
    std::vector<Tafl::Move> history_t1;
    // (dx, dy) pairs: left, up, right, down. This order fixes the order of captures and moves.
    std::array<int, 8> orth_directions{-1, 0, 0, 1, 1, 0, 0, -1};

    // Board model.
    int Index(int x, int y) const { return x + y * board->width; }
    bool Inside(int x, int y) const {
        return x >= 0 && x <= board->width - 1 && y >= 0 && y <= board->height - 1;
    }
    // Expects a square inside the board.
    Tafl::Tile& GetTileAt(int x, int y) const { return *board->tiles[Index(x, y)]; }
    Tafl::PiecePtr GetPieceAt(int x, int y) const;
    Tafl::ObjectPtr GetObjectAt(int x, int y) const;
    void SetObjectAt(int x, int y, Tafl::ObjectPtr obj);
    // Expects a square inside the board.
    void RemovePieceAt(int x, int y) { GetTileAt(x, y).piece = nullptr; }
    bool TileOccupied(int x, int y) const { return GetPieceAt(x, y) != nullptr; }
    bool HasObject(int x, int y) const { return GetObjectAt(x, y) != nullptr; }
    const Tafl::BoardPtr& Get() const { return board; }
    Tafl::Tiles& GetTiles() const { return board->tiles; }
    int Width() const { return board->width; }
    int Height() const { return board->height; }
    std::array<int, 2> GetDimensions() const { return {board->width, board->height}; }
    void SetRules(const Tafl::Rules& rules) { board->rules = rules; }
    void DefaultBoard(int width, int height, const std::string& theme);
    // What a search on a copy of the tiles reads besides them: the board's name, size and
    // rules (no tiles) and both histories, detached from this object so the live board may
    // change meanwhile.
    std::shared_ptr<BoardRules> SearchSnapshot() const;

    // Movement.
    bool ValidateMove(Tafl::Vector2 from, Tafl::Vector2 to) const;
    bool CanEnter(const Tafl::Tile& tile, const Tafl::Piece& piece) const;
    bool CanMove(int x, int y, const Tafl::Piece& piece) const;
    std::vector<Tafl::TilePtr> AdjacentTiles(int x, int y) const;
    std::vector<Tafl::TilePtr> AdjacentTiles(int x, int y, const Tafl::Tiles& board_state) const;
    bool AtEdge(int x, int y) const;
    Tafl::Vector2Int AdjacentEdge(int x, int y) const;
    static Tafl::Vector2Int PerpendicularCW(int x, int y) { return {y, -x}; }
    static Tafl::Vector2Int PerpendicularCCW(int x, int y) { return {-y, x}; }

    // Captures.
    std::vector<Tafl::Capture> CheckCapture(int x, int y, const Tafl::Tiles& board_state) const;
    std::vector<Tafl::Capture> CheckShieldWall(int x, int y, const Tafl::Tiles& board_state) const;
    // The same tests appending to `out`, so a search can reuse its buffers.
    void AppendCaptures(int x, int y, const Tafl::Tiles& board_state,
                        std::vector<Tafl::Capture>& out) const;
    void AppendShieldWall(int x, int y, const Tafl::Tiles& board_state,
                          std::vector<Tafl::Capture>& out) const;
    bool CheckDefendersFort(int x, int y, const Tafl::Tiles& board_state) const;
    bool TeamSurround(int team) const;

    // Victory and repetition.
    int CheckVictory() const;
    void AddToHistory(const Tafl::Move& move, int team);
    void ClearHistory();
    int GetRepetition(int team) const;
    Tafl::Move GetLastMove(int team) const;

    // The rules' own position of `board_state` (the live tiles or a copy), in play's order.
    Tafl::Position PositionOf(const Tafl::Tiles& board_state) const;

  private:
    const std::vector<Tafl::Move>& History(int team) const {
        return team == 0 ? history_t0 : history_t1;
    }
    // The pieces of `board_state` that a capture test of its position finds for the piece on
    // (x, y), appended in order.
    using CaptureTest = void (Tafl::Position::*)(int, int, Tafl::Position::Captures&) const;
    void AppendFound(CaptureTest test, int x, int y, const Tafl::Tiles& board_state,
                     std::vector<Tafl::Capture>& out) const;
};
