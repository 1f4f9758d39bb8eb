#pragma once

#include <array>
#include <optional>
#include <string>

#include "rules/board.h"

namespace engine {
class Settings;
}

// What the set-up screen remembers between runs, in the stored settings: "setup_map" (a map
// name), "setup_custom_rules" and, while custom rules are on, one key per rule flag
// ("setup_enclosure" ... "setup_corner_exit"), all "true" or "false"; "setup_difficulty" (0.5
// to 1, once chosen), "setup_side" ("random", "attackers", "defenders") and "setup_opponent"
// ("standard", "strong", "master"). A key that is missing or holds anything else reads as not
// remembered.
struct SetupChoices {
    std::optional<std::string> map;
    std::optional<bool> custom_rules;
    // In the order of Tafl::Rules.
    std::array<std::optional<bool>, 6> rules;
    std::optional<float> difficulty;
    // -1 random, 0 attackers, 1 defenders.
    std::optional<int> team;
    // 0 the standard opponent, 1 "Strong", 2 "Master".
    std::optional<int> opponent;

    // The remembered flags over `base`.
    Tafl::Rules RulesOver(Tafl::Rules base) const;
    void SetRules(const Tafl::Rules& flags);
};

SetupChoices ReadSetupChoices(const engine::Settings& store);
// Writes the keys whose value changed; a choice that is not set leaves its key alone.
void WriteSetupChoices(engine::Settings& store, const SetupChoices& choices);
