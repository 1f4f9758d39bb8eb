#pragma once

#include "engine/core/singleton.h"
#include "rules/board_rules.h"

// The single owner of the board being played, as a scene component: the rule operations are
// BoardRules', this adds the singleton.
class BoardManager : public engine::Singleton<BoardManager>, public BoardRules {
  protected:
    void Awake() override { ClaimInstance(); }
    void OnEnable() override {
        if (!instance)
            instance = engine::Ref<BoardManager>(this);
    }
};
