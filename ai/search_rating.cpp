/*
 * Rates a position by its material, along one of two routes chosen once in Prepare. When every
 * contribution is a small whole number, Prepare hands the Swedes' values to the position, which
 * keeps their sum as moves are made and undone, and Eval adds just the Kings to it. Otherwise Eval
 * goes over the whole board in floats. Both routes read what Prepare stored, so it must run before
 * Eval.
 */
#include "ai/search_rating.h"

#include <algorithm>
#include <cmath>

using namespace Tafl;

namespace {

// A contribution to the rating that a float sum adds exactly, in any order.
bool WholeNumber(float v) {
    // A fraction fails (0.75 * 10 = 7.5) and so does NaN; the limit of 1048576 also keeps an
    // accepted value well inside int32_t.
    return std::trunc(v) == v && std::fabs(v) <= float(1 << 20);
}

}  // namespace

void SearchRating::Prepare(Position& position, const Values& values) {
    values_ = values;
    // Piece numbers start at 1, so slot 0 stays unused. Kings keep weight 0 here, since their
    // worth depends on where they stand.
    weights_.assign(size_t(position.PieceCount()) + 1, 0);
    kings_.clear();
    exact_sum_ = true;
    double bound = 0;
    for (int id = 1; id <= position.PieceCount(); ++id) {
        const Position::PieceInfo& p = position.Info(uint16_t(id));
        // The very expressions ScanEval uses, so their rounding is the same.
        const int sign = p.team == 0 ? 1 : -1;
        const float w = p.team == values.ai_team ? values.def_bias : values.atk_bias;
        if (p.kind == Position::kSwedePiece) {
            const float kept = w * static_cast<float>(sign * values.swede);
            exact_sum_ = exact_sum_ && WholeNumber(kept);
            weights_[size_t(id)] = int32_t(kept);
            bound += std::fabs(double(kept));
        } else if (p.kind == Position::kKingPiece) {
            const float kept = w * static_cast<float>(sign * values.king);
            const float escaped = static_cast<float>(sign * values.win);
            exact_sum_ = exact_sum_ && WholeNumber(kept) && WholeNumber(escaped);
            kings_.push_back({uint16_t(id), int32_t(kept), int32_t(escaped)});
            // A King counts by the larger of his two values, so the bound holds whether or not he
            // has escaped.
            bound += std::max(std::fabs(double(kept)), std::fabs(double(escaped)));
        }
    }
    // Every partial sum must stay a whole number a float holds exactly.
    exact_sum_ = exact_sum_ && bound <= double(1 << 24);
    position.SetWeights(weights_);
}

float SearchRating::Eval(const Position& position) const {
    if (!exact_sum_)
        return ScanEval(position);
    // With the default values, two attacking Swedes and a defending King give 20 - 150 = -130, and
    // 20 - 500 = -480 once he has escaped.
    int64_t sum = position.WeightSum();
    for (const KingValue& king : kings_) {
        // Cell 0 means the King is no longer on the board, so he adds nothing.
        const int c = position.CellOf(king.piece);
        if (c != 0)
            sum += position.KingEscaped(c) ? king.escaped : king.kept;
    }
    return static_cast<float>(sum);
}

float SearchRating::ScanEval(const Position& position) const {
    float sum = 0;
    for (int y = 0; y < position.Height(); ++y) {
        for (int x = 0; x < position.Width(); ++x) {
            const int c = position.Cell(x, y);
            if (position.At(c) == Position::kEmpty)
                continue;
            const Position::PieceInfo& p = position.PieceAt(c);
            const int sign = p.team == 0 ? 1 : -1;
            const float w = p.team == values_.ai_team ? values_.def_bias : values_.atk_bias;
            if (p.kind == Position::kSwedePiece) {
                sum += w * static_cast<float>(sign * values_.swede);
            } else if (p.kind == Position::kKingPiece) {
                if (position.KingEscaped(c)) {
                    sum += static_cast<float>(sign * values_.win);
                } else {
                    sum += w * static_cast<float>(sign * values_.king);
                }
            }
        }
    }
    return sum;
}
