#pragma once

#include <cstdint>
#include <vector>

#include "rules/position.h"

// The computer opponent's rating of a position: positive favours the attackers. A Swede
// counts `swede`, a King `king` while he has not escaped and `win` once he has, each times its
// sign (+ for team 0) and, but for `win`, times the weight of its side (`def_bias` for the
// pieces of `ai_team`, `atk_bias` for the others).
class SearchRating {
  public:
    struct Values {
        int swede = 10;
        int king = 150;
        int win = 500;
        float def_bias = 1.0f;
        float atk_bias = 1.0f;
        int ai_team = 1;
    };

    // Takes the pieces of `position` and gives it their weights, so that make and undo keep
    // the material; rates that position, or one made from it by moves.
    void Prepare(Tafl::Position& position, const Values& values);
    float Eval(const Tafl::Position& position) const;

  private:
    // Square by square, as the float sum has always been taken.
    float ScanEval(const Tafl::Position& position) const;

    Values values_;
    // Whole-number contributions by piece: with them the rating is an exact sum in any order.
    struct KingValue {
        uint16_t piece = 0;
        int32_t kept = 0;  // while he has not escaped
        int32_t escaped = 0;
    };
    std::vector<KingValue> kings_;
    std::vector<int32_t> weights_;  // the Swedes' values, by piece
    bool exact_sum_ = false;
};
