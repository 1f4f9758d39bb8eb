#include "rules/position.h"

namespace Tafl {

// All four sides must hold, so a King on the edge is never enclosed.
template <class CellAt>
bool Position::KingEnclosed(int cell, CellAt at) const {
    const int king_team = pieces_[at(cell)].team;
    for (const int d : dir_) {
        const uint16_t side = at(cell + d);
        if (side == kOff)
            return false;
        if (side != kEmpty) {
            if (!pieces_[side].can_capture || pieces_[side].team == king_team)
                return false;
        } else if (!Hostile(cell + d)) {
            return false;
        }
    }
    return true;
}

template <class CellAt, class Found>
void Position::ForEachCustodial(int to, int team, CellAt at, Found found) const {
    for (const int d : dir_) {
        const int n = to + d;
        const uint16_t victim = at(n);
        if (victim == kEmpty || victim == kOff || pieces_[victim].team == team)
            continue;
        bool taken;
        if (rules_.enclosure && pieces_[victim].kind == kKingPiece) {
            taken = KingEnclosed(n, at);
        } else {
            // The far partner: a capturing piece of the mover's side or an empty hostile
            // fixture.
            const uint16_t far = at(n + d);
            if (far == kOff) {
                taken = false;
            } else if (far != kEmpty) {
                taken = pieces_[far].can_capture && pieces_[far].team == team;
            } else {
                taken = Hostile(n + d);
            }
        }
        if (taken && found(n, victim))
            return;
    }
}

void Position::AppendCustodial(int to, int team, Captures& captures) const {
    ForEachCustodial(
        to, team, [this](int c) { return cells_[size_t(c)]; },
        [&captures](int cell, uint16_t victim) {
            captures.cells.push_back(uint16_t(cell));
            captures.pieces.push_back(victim);
            return false;
        });
}

bool Position::MoveCaptures(int from, int to) const {
    const uint16_t mover = cells_[size_t(from)];
    // The board as the move leaves it, before anything is taken.
    auto after = [this, from, to, mover](int c) {
        return c == to ? mover : c == from ? kEmpty : cells_[size_t(c)];
    };
    bool any = false;
    ForEachCustodial(to, pieces_[mover].team, after, [&any](int, uint16_t) { return any = true; });
    return any;
}

// A run of enemies along the edge, each pinned by a piece of the mover's side inward, closed
// at its far end by the mover's side or a hostile fixture: all but a King in it are taken.
void Position::AppendShieldWall(int to, int team, Captures& captures) const {
    const int x = X(to);
    const int y = Y(to);
    // The edge's outward normal; a corner reports its left or right edge.
    int ex = 0;
    int ey = 0;
    if (x == 0) {
        ex = -1;
    } else if (x == width_ - 1) {
        ex = 1;
    } else if (y == 0) {
        ey = -1;
    } else if (y == height_ - 1) {
        ey = 1;
    } else {
        return;
    }
    const int inward = -(ex + ey * stride_);
    // Clockwise along the edge first; the first run that closes is the only one.
    for (const int d : {ey - ex * stride_, -ey + ex * stride_}) {
        int run = 0;
        bool closed = false;
        for (int p = to + d;; p += d) {
            const uint16_t id = cells_[size_t(p)];
            if (id == kOff)
                break;
            if (run >= 1 && Hostile(p)) {
                closed = true;
                break;
            }
            if (id == kEmpty)
                break;
            if (pieces_[id].team == team) {
                closed = run >= 1;
                break;
            }
            const uint16_t in = cells_[size_t(p + inward)];
            if (in == kEmpty || in == kOff || pieces_[in].team != team)
                break;
            ++run;
        }
        if (closed) {
            for (int k = 1; k <= run; ++k) {
                const int p = to + k * d;
                const uint16_t id = cells_[size_t(p)];
                if (pieces_[id].kind != kKingPiece) {
                    captures.cells.push_back(uint16_t(p));
                    captures.pieces.push_back(id);
                }
            }
            return;
        }
    }
}

}  // namespace Tafl
