/*
 * Scores a position without searching it. Evaluate adds material, the King's danger and the
 * guarded corners from the attackers' side, then turns the sign for the side to move. EscapeAlong,
 * which slides over empty squares until it finds a way out, serves both this score and
 * FindEscapes, which lists the squares of the open lines. The position is only read.
 */
#include "ai/strong/evaluation.h"

#include <algorithm>

namespace Strong {

namespace {

constexpr int kAttacker = 100;
constexpr int kDefender = 190;
constexpr int kEscapeLine = 450;
constexpr int kEscapeNext = 90;
constexpr int kKingReach = 6;
constexpr int kAttackerBesideKing = 35;
constexpr int kHostileBesideKing = 20;
constexpr int kDefenderBesideKing = 8;
constexpr int kCornerGuard = 30;
constexpr int kFortWall = 20;
constexpr int kTempo = 8;

bool IsAttacker(uint8_t code) {
    return code != Position::kOff && Position::TeamOf(code) == 0 && code != Position::kEmpty;
}

// From the attackers' side: what the King's lines and neighbours are worth.
int KingSafety(const Position& pos, int king) {
    int score = 0;
    int reach = 0;
    int next = 0;
    int lines = 0;
    const auto& dir = pos.Directions();
    for (size_t i = 0; i < 4; ++i) {
        const int d = dir[i];
        if (EscapeAlong(pos, king, d))
            ++lines;
        // The slide stops at the first square that is not empty, the rim outside the board
        // included. Taking directions i + 1 and i + 3 as sideways relies on Directions() going
        // round in a circle.
        for (int t = king + d; pos.At(t) == Position::kEmpty; t += d) {
            ++reach;
            // Sideways from a square the King can reach: one more move to get out.
            next += EscapeAlong(pos, t, dir[(i + 1) % 4]) + EscapeAlong(pos, t, dir[(i + 3) % 4]);
        }
    }
    // The cap keeps sideways chances to at most 540. One open line, three sideways escapes and
    // eight reachable squares cost 450 + 270 + 48 = 768.
    score -= lines * kEscapeLine + std::min(next, 6) * kEscapeNext + reach * kKingReach;
    const bool enclosure = pos.Rules().enclosure;
    int wall = 0;
    for (const int d : dir) {
        const uint8_t code = pos.At(king + d);
        if (code == Position::kEmpty) {
            if ((pos.FixtureAt(king + d) & Position::kHostile) != 0)
                score += kHostileBesideKing;
        } else if (IsAttacker(code)) {
            // Without the enclosure rule an attacker next to the King is worth double, 70 instead
            // of 35.
            score += enclosure ? kAttackerBesideKing : 2 * kAttackerBesideKing;
        } else if (code != Position::kOff) {
            score -= kDefenderBesideKing;
            ++wall;
        }
    }
    // Neighbouring defenders count again only when a fort is possible: three of them at the edge
    // take off 24 above and 60 here.
    if (pos.Rules().defenders_fort && pos.AtEdge(king))
        score -= wall * kFortWall;
    return score;
}

// Attackers on the squares that close the way into each corner exit.
int CornerGuards(const Position& pos) {
    const int w = pos.Width() - 1;
    const int h = pos.Height() - 1;
    int score = 0;
    for (const auto& [cx, cy] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}}) {
        const int corner = pos.Cell(cx, cy);
        if ((pos.FixtureAt(corner) & Position::kExitSquare) == 0)
            continue;
        const int sx = cx == 0 ? 1 : -1;
        const int sy = cy == 0 ? 1 : -1;
        // The signs point inwards, so for the corner (w, 0) these are (w-2, 0), (w-1, 1) and (w,
        // 2). Build refuses boards under 3x3, which keeps them on the board.
        for (const auto& [dx, dy] : {std::pair{2, 0}, {1, 1}, {0, 2}}) {
            if (IsAttacker(pos.At(pos.Cell(cx + sx * dx, cy + sy * dy))))
                score += kCornerGuard;
        }
    }
    return score;
}

}  // namespace

// The square `from` is not examined itself, so a caller can ask about a square the King has yet to
// move to.
bool EscapeAlong(const Position& pos, int from, int d) {
    const bool exits_only = pos.Rules().corner_exit;
    for (int t = from + d; pos.At(t) == Position::kEmpty; t += d) {
        if ((pos.FixtureAt(t) & Position::kExitSquare) != 0)
            return true;
        // Without corner exits, an empty square at the edge is enough.
        if (!exits_only && pos.At(t + d) == Position::kOff)
            return true;
    }
    return false;
}

void FindEscapes(const Position& pos, KingEscape& out) {
    // Only the counters are cleared; entries of `path` from path_size on may be left from an
    // earlier call.
    out.lines = 0;
    out.path_size = 0;
    const int king = pos.KingCell();
    if (king == 0)
        return;
    for (const int d : pos.Directions()) {
        if (!EscapeAlong(pos, king, d))
            continue;
        ++out.lines;
        for (int t = king + d; pos.At(t) == Position::kEmpty; t += d)
            out.path[size_t(out.path_size++)] = uint16_t(t);
    }
}

int Evaluate(const Position& pos) {
    const int king = pos.KingCell();
    // The King is taken out of the defenders' count: 12 attackers against 8 defenders and a King
    // give 1200 - 1520 = -320.
    int score = kAttacker * pos.Count(0) - kDefender * (pos.Count(1) - (king != 0));
    if (king != 0)
        score += KingSafety(pos, king);
    if (pos.Rules().corner_exit)
        score += CornerGuards(pos);
    // The tempo is added after the sign is turned, so it favours whoever is to move: -320 becomes
    // -312 for the attackers and 328 for the defenders.
    return (pos.SideToMove() == 0 ? score : -score) + kTempo;
}

}  // namespace Strong
