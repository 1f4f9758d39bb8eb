#include "rules/board_rules.h"

using namespace Tafl;

namespace {

// The far partner of a custodial capture by team `team`.
bool ClosesCapture(const Tile& far, int team) {
    if (far.piece != nullptr) {
        return far.piece->can_capture && far.piece->team == team;
    }
    return far.obj != nullptr && far.obj->can_capture;
}

// One side of an enclosed King: a capturing enemy, or an empty hostile fixture.
bool HoldsAgainstKing(const Tile& side, int king_team) {
    if (side.piece != nullptr) {
        return side.piece->can_capture && side.piece->team != king_team;
    }
    return side.obj != nullptr && side.obj->can_capture;
}

}  // namespace

std::vector<Capture> BoardRules::CheckCapture(int x, int y, const Tiles& board_state) const {
    std::vector<Capture> captures;
    AppendCaptures(x, y, board_state, captures);
    return captures;
}

std::vector<Capture> BoardRules::CheckShieldWall(int x, int y, const Tiles& board_state) const {
    std::vector<Capture> captures;
    AppendShieldWall(x, y, board_state, captures);
    return captures;
}

void BoardRules::AppendCaptures(int x, int y, const Tiles& board_state,
                                std::vector<Capture>& captures) const {
    const int team = StateAt(board_state, x, y).piece->team;
    for (size_t d = 0; d < orth_directions.size(); d += 2) {
        const int dx = orth_directions[d];
        const int dy = orth_directions[d + 1];
        const int nx = x + dx;
        const int ny = y + dy;
        if (!Inside(nx, ny)) {
            continue;
        }
        const PiecePtr& victim = StateAt(board_state, nx, ny).piece;
        if (victim == nullptr || victim->team == team) {
            continue;
        }
        if (board->rules.enclosure && victim->IsKing()) {
            if (KingEnclosed(nx, ny, board_state)) {
                captures.emplace_back(victim, nx, ny);
            }
            continue;
        }
        const int fx = x + 2 * dx;
        const int fy = y + 2 * dy;
        if (Inside(fx, fy) && ClosesCapture(StateAt(board_state, fx, fy), team)) {
            captures.emplace_back(victim, nx, ny);
        }
    }
}

// All four sides must hold, so a King on the edge is never enclosed.
bool BoardRules::KingEnclosed(int x, int y, const Tiles& board_state) const {
    const int king_team = StateAt(board_state, x, y).piece->team;
    for (size_t d = 0; d < orth_directions.size(); d += 2) {
        const int sx = x + orth_directions[d];
        const int sy = y + orth_directions[d + 1];
        if (!Inside(sx, sy) || !HoldsAgainstKing(StateAt(board_state, sx, sy), king_team)) {
            return false;
        }
    }
    return true;
}

void BoardRules::AppendShieldWall(int x, int y, const Tiles& board_state,
                                  std::vector<Capture>& captures) const {
    const Vector2Int e = AdjacentEdge(x, y);
    if (e == Vector2Int{0, 0}) {
        return;
    }
    const int team = StateAt(board_state, x, y).piece->team;
    // Along the edge, the clockwise direction first; the first run that closes is the only one.
    for (const Vector2Int d : {PerpendicularCW(e.x, e.y), PerpendicularCCW(e.x, e.y)}) {
        int run = 0;
        int px = x;
        int py = y;
        bool closed = false;
        while (true) {
            px += d.x;
            py += d.y;
            if (!Inside(px, py)) {
                break;
            }
            const Tile& square = StateAt(board_state, px, py);
            if (square.obj != nullptr && square.obj->can_capture && run >= 1) {
                closed = true;
                break;
            }
            if (square.piece == nullptr) {
                break;
            }
            if (square.piece->team == team) {
                closed = run >= 1;
                break;
            }
            const int ix = px - e.x;
            const int iy = py - e.y;
            const PiecePtr& inward = Inside(ix, iy) ? StateAt(board_state, ix, iy).piece : nullptr;
            if (inward == nullptr || inward->team != team) {
                break;
            }
            ++run;
        }
        if (closed) {
            for (int k = 1; k <= run; ++k) {
                const int cx = x + k * d.x;
                const int cy = y + k * d.y;
                const PiecePtr& pinned = StateAt(board_state, cx, cy).piece;
                if (!pinned->IsKing()) {
                    captures.emplace_back(pinned, cx, cy);
                }
            }
            return;
        }
    }
}

bool BoardRules::TeamSurround(int team) const {
    for (int y = 0; y < board->height; ++y) {
        for (int x = 0; x < board->width; ++x) {
            const PiecePtr piece = GetPieceAt(x, y);
            if (piece != nullptr && piece->team == team && CanMove(x, y, *piece)) {
                return false;
            }
        }
    }
    return true;
}
