#include "ai/strong/position.h"

#include <stdexcept>
#include <string>

using namespace Tafl;

namespace Strong {

namespace {

constexpr int kMaxCells = (kMaxSide + 2) * (kMaxSide + 2);

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void Position::Build(const Board& board, int side_to_move) {
    if (board.width < 3 || board.height < 3 || board.width > kMaxSide || board.height > kMaxSide) {
        throw std::invalid_argument("the engine plays boards from 3x3 to " +
                                    std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide) +
                                    ", not " + std::to_string(board.width) + "x" +
                                    std::to_string(board.height));
    }
    width_ = board.width;
    height_ = board.height;
    stride_ = width_ + 2;
    rules_ = board.rules;
    dir_ = {-1, stride_, 1, -stride_};
    const size_t cells = size_t(stride_) * size_t(height_ + 2);
    cells_.assign(cells, kOff);
    fix_.assign(cells, 0);
    keys_.resize(cells * 8);
    uint64_t seed = 0x7AF1;
    for (uint64_t& k : keys_)
        k = SplitMix(seed);
    side_key_ = SplitMix(seed);
    hash_ = 0;
    count_ = {0, 0};
    king_cell_ = 0;
    kings_on_edge_ = 0;
    side_ = side_to_move;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Tile& tile = *board.tiles[size_t(x + y * width_)];
            const int c = Cell(x, y);
            cells_[size_t(c)] = kEmpty;
            if (tile.obj != nullptr) {
                const bool king_only = tile.obj->type == kKingsThrone || tile.obj->type == kExit;
                fix_[size_t(c)] =
                    uint8_t((king_only ? kKingOnly : 0) | (tile.obj->can_capture ? kHostile : 0) |
                            (tile.obj->type == kExit ? kExitSquare : 0));
            }
            if (tile.piece == nullptr)
                continue;
            const Piece& p = *tile.piece;
            const uint8_t code = uint8_t((p.team == kAttackers ? 1 : 2) | (p.IsKing() ? kKing : 0) |
                                         (p.can_capture ? kCaptures : 0));
            Put(c, code);
            if (p.IsKing() && AtEdge(c))
                ++kings_on_edge_;
            if (p.IsKing() && p.team != kAttackers && king_cell_ == 0)
                king_cell_ = c;
        }
    }
    if (side_ != kAttackers)
        hash_ ^= side_key_;
}

void Position::Put(int cell, uint8_t code) {
    cells_[size_t(cell)] = code;
    hash_ ^= Key(cell, code);
    ++count_[size_t(TeamOf(code))];
}

void Position::Clear(int cell) {
    const uint8_t code = cells_[size_t(cell)];
    hash_ ^= Key(cell, code);
    --count_[size_t(TeamOf(code))];
    cells_[size_t(cell)] = kEmpty;
}

void Position::Generate(MoveList& out) const {
    out.size = 0;
    out.can_step = false;
    const uint8_t team_bits = uint8_t(side_ + 1);
    for (int y = 0; y < height_; ++y) {
        int c = Cell(0, y);
        for (int x = 0; x < width_; ++x, ++c) {
            const uint8_t code = cells_[size_t(c)];
            if ((code & kTeamMask) != team_bits)
                continue;
            for (const int d : dir_) {
                // The border is never empty, so a slide stops at the edge.
                for (int t = c + d; cells_[size_t(t)] == kEmpty; t += d) {
                    if (!MayStop(code, t))
                        continue;
                    out.moves[size_t(out.size++)] = Pack(c, t);
                    out.can_step = out.can_step || t == c + d;
                }
            }
        }
    }
}

bool Position::Hostile(int cell, int team) const {
    const uint8_t code = cells_[size_t(cell)];
    if (code == kOff)
        return false;
    if (code != kEmpty)
        return (code & kCaptures) != 0 && TeamOf(code) == team;
    return (fix_[size_t(cell)] & kHostile) != 0;
}

bool Position::KingEnclosed(int cell) const {
    const int king_team = TeamOf(cells_[size_t(cell)]);
    for (const int d : dir_) {
        const uint8_t side = cells_[size_t(cell + d)];
        if (side == kOff)
            return false;
        if (side != kEmpty) {
            if ((side & kCaptures) == 0 || TeamOf(side) == king_team)
                return false;
        } else if ((fix_[size_t(cell + d)] & kHostile) == 0) {
            return false;
        }
    }
    return true;
}

void Position::Custodial(int to, int team, Undo& undo) {
    std::array<int, 4> victims{};
    int found = 0;
    for (const int d : dir_) {
        const int n = to + d;
        const uint8_t victim = cells_[size_t(n)];
        if (victim == kEmpty || victim == kOff || TeamOf(victim) == team)
            continue;
        const bool taken =
            rules_.enclosure && (victim & kKing) != 0 ? KingEnclosed(n) : Hostile(n + d, team);
        if (taken)
            victims[size_t(found++)] = n;
    }
    for (int i = 0; i < found; ++i)
        Remove(victims[size_t(i)], undo);
}

int Position::EdgeOf(int cell) const {
    const int x = X(cell), y = Y(cell);
    return x == 0 ? 0 : x == width_ - 1 ? 1 : y == 0 ? 2 : y == height_ - 1 ? 3 : 4;
}

void Position::ShieldWall(int to, int team, Undo& undo) {
    static constexpr std::array<std::array<int, 2>, 5> kNormal{
        {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}}};
    const auto [ex, ey] = kNormal[size_t(EdgeOf(to))];
    if (ex == 0 && ey == 0)
        return;
    const int inward = -(ex + ey * stride_);
    // Clockwise along the edge first; the first run that closes is the only one.
    for (const int d : {ey - ex * stride_, -ey + ex * stride_}) {
        int run = 0;
        bool closed = false;
        for (int p = to + d;; p += d) {
            const uint8_t code = cells_[size_t(p)];
            if (code == kOff)
                break;
            if (run >= 1 && (fix_[size_t(p)] & kHostile) != 0) {
                closed = true;
                break;
            }
            if (code == kEmpty)
                break;
            if (TeamOf(code) == team) {
                closed = run >= 1;
                break;
            }
            const uint8_t in = cells_[size_t(p + inward)];
            if (in == kEmpty || in == kOff || TeamOf(in) != team)
                break;
            ++run;
        }
        if (closed) {
            for (int k = 1; k <= run; ++k) {
                if ((cells_[size_t(to + k * d)] & kKing) == 0)
                    Remove(to + k * d, undo);
            }
            return;
        }
    }
}

void Position::Remove(int cell, Undo& undo) {
    const uint8_t code = cells_[size_t(cell)];
    undo.cells[size_t(undo.count)] = uint16_t(cell);
    undo.codes[size_t(undo.count)] = code;
    ++undo.count;
    if ((code & kKing) != 0) {
        if (cell == king_cell_)
            king_cell_ = 0;
        if (AtEdge(cell))
            --kings_on_edge_;
    }
    Clear(cell);
}

int Position::FirstKingOnEdge() const {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const int c = Cell(x, y);
            if ((cells_[size_t(c)] & kKing) != 0 && cells_[size_t(c)] != kOff && AtEdge(c))
                return c;
        }
    }
    return 0;
}

Outcome Position::Make(PackedMove move, Undo& undo) {
    const int from = From(move);
    const int to = To(move);
    undo.move = move;
    undo.hash = hash_;
    undo.king_cell = king_cell_;
    undo.kings_on_edge = kings_on_edge_;
    undo.count = 0;
    const uint8_t code = cells_[size_t(from)];
    const int team = TeamOf(code);
    hash_ ^= Key(from, code) ^ Key(to, code) ^ side_key_;
    cells_[size_t(to)] = code;
    cells_[size_t(from)] = kEmpty;
    const bool king = (code & kKing) != 0;
    if (king) {
        if (from == king_cell_)
            king_cell_ = to;
        kings_on_edge_ += int(AtEdge(to)) - int(AtEdge(from));
    }
    Custodial(to, team, undo);
    if (rules_.shield_wall)
        ShieldWall(to, team, undo);
    side_ ^= 1;

    // The first win of a move decides it, in the order the match finds them.
    if ((fix_[size_t(to)] & kExitSquare) != 0)
        return Outcome::MoverWins;
    for (int i = 0; i < undo.count; ++i) {
        if ((undo.codes[size_t(i)] & kKing) != 0)
            return Outcome::MoverWins;
    }
    if (rules_.defenders_fort && king && Fort(to))
        return Outcome::MoverWins;
    int winner = kNoTeam;
    if (!rules_.corner_exit && kings_on_edge_ > 0)
        winner = TeamOf(cells_[size_t(FirstKingOnEdge())]);
    else if (count_[0] == 0)
        winner = kDefenders;
    else if (count_[1] == 0)
        winner = kAttackers;
    if (winner == kNoTeam)
        return Outcome::None;
    return winner == team ? Outcome::MoverWins : Outcome::OtherWins;
}

void Position::Unmake(const Undo& undo) {
    const int from = From(undo.move);
    const int to = To(undo.move);
    for (int i = undo.count - 1; i >= 0; --i)
        Put(undo.cells[size_t(i)], undo.codes[size_t(i)]);
    cells_[size_t(from)] = cells_[size_t(to)];
    cells_[size_t(to)] = kEmpty;
    side_ ^= 1;
    hash_ = undo.hash;
    king_cell_ = undo.king_cell;
    kings_on_edge_ = undo.kings_on_edge;
}

bool Position::Captures(PackedMove move) const {
    const int from = From(move);
    const int to = To(move);
    const uint8_t code = cells_[size_t(from)];
    const int team = TeamOf(code);
    for (const int d : dir_) {
        const int n = to + d;
        const uint8_t victim = cells_[size_t(n)];
        if (victim == kEmpty || victim == kOff || TeamOf(victim) == team)
            continue;
        if (rules_.enclosure && (victim & kKing) != 0) {
            int held = 0;
            for (const int e : dir_) {
                const int s = n + e;
                if (s == from) {
                    held += (fix_[size_t(s)] & kHostile) != 0;
                    continue;
                }
                held += s == to || (cells_[size_t(s)] != kOff &&
                                    (cells_[size_t(s)] == kEmpty
                                         ? (fix_[size_t(s)] & kHostile) != 0
                                         : (cells_[size_t(s)] & kCaptures) != 0 &&
                                               TeamOf(cells_[size_t(s)]) != TeamOf(victim)));
            }
            if (held == 4)
                return true;
        } else if (n + d != from && Hostile(n + d, team)) {
            return true;
        } else if (n + d == from && (fix_[size_t(from)] & kHostile) != 0) {
            return true;
        }
    }
    return false;
}

bool Position::Fort(int cell) const {
    const uint8_t king = cells_[size_t(cell)];
    if ((king & kKing) == 0 || king == kOff || !AtEdge(cell))
        return false;
    const int king_edge = EdgeOf(cell);
    const int king_team = TeamOf(king);
    std::array<uint8_t, kMaxCells> visited{};
    std::array<uint16_t, kMaxCells> queue;
    int head = 0;
    int tail = 0;
    visited[size_t(cell)] = 1;
    auto enqueue_neighbours = [&](int c) {
        for (const int d : dir_) {
            const int n = c + d;
            if (cells_[size_t(n)] != kOff && visited[size_t(n)] == 0) {
                visited[size_t(n)] = 1;
                queue[size_t(tail++)] = uint16_t(n);
            }
        }
    };
    enqueue_neighbours(cell);
    bool found_empty = false;
    while (head < tail) {
        const int t = queue[size_t(head++)];
        const uint8_t code = cells_[size_t(t)];
        if (code == kEmpty) {
            enqueue_neighbours(t);
            found_empty = true;
        } else if (TeamOf(code) != king_team) {
            return false;
        }
        if (AtEdge(t) && EdgeOf(t) != king_edge)
            return false;
    }
    return found_empty;
}

Move Position::ToMove(PackedMove m) const {
    return Move(X(From(m)), Y(From(m)), X(To(m)), Y(To(m)));
}

PackedMove Position::FromMove(const Move& m) const {
    return Pack(Cell(m.from.x, m.from.y), Cell(m.to.x, m.to.y));
}

}  // namespace Strong
