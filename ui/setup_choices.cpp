/*
 * Turns the set-up choices into stored text and numbers and back. The tables of words serve both
 * directions, so what WriteSetupChoices stores for a side, an opponent or a flag is what
 * ReadSetupChoices looks for. An optional without a value stands for a choice not remembered:
 * reading leaves it unset for unknown text, and writing then passes over its key.
 */
#include "ui/setup_choices.h"

#include "engine/core/settings.h"

namespace {

constexpr const char* kMap = "setup_map";
constexpr const char* kCustom = "setup_custom_rules";
constexpr const char* kDifficulty = "setup_difficulty";
constexpr const char* kSide = "setup_side";
constexpr const char* kOpponent = "setup_opponent";

// Each rule variant's setting: "setup_" and its name.
std::string FlagKey(size_t i) {
    // The stored key follows the flag's name, so renaming a flag drops what was remembered for it.
    return std::string("setup_") + Tafl::kRuleFlags[i].name;
}
// The order is the encoding: the side's place less one is the team, so "random" at 0 is -1 and
// "defenders" at 2 is 1.
constexpr std::array<const char*, 3> kSides = {"random", "attackers", "defenders"};
// The place in this list is the opponent's number itself.
constexpr std::array<const char*, 3> kOpponents = {"standard", "strong", "master"};

std::optional<bool> ReadBool(const engine::Settings& store, const char* key) {
    // The match is exact: "True" or "1" reads as not remembered.
    const std::string text = store.GetString(key);
    if (text == "true" || text == "false") {
        return text == "true";
    }
    return std::nullopt;
}

void WriteString(engine::Settings& store, const char* key, const std::string& value) {
    // An unchanged value is not stored again, while a missing key is written whatever GetString
    // returns for it.
    if (!store.HasKey(key) || store.GetString(key) != value) {
        store.SetString(key, value);
    }
}

void WriteBool(engine::Settings& store, const char* key, const std::optional<bool>& value) {
    if (value) {
        WriteString(store, key, *value ? "true" : "false");
    }
}

}  // namespace

Tafl::Rules SetupChoices::RulesOver(Tafl::Rules base) const {
    for (size_t i = 0; i < std::size(Tafl::kRuleFlags); ++i) {
        // A flag that is not remembered keeps its value from base, which is a copy, so the
        // caller's rules do not change.
        if (rules[i]) {
            base.*Tafl::kRuleFlags[i].flag = *rules[i];
        }
    }
    return base;
}

void SetupChoices::SetRules(const Tafl::Rules& flags) {
    for (size_t i = 0; i < std::size(Tafl::kRuleFlags); ++i) {
        // Every flag gets a value, false ones too, so RulesOver afterwards takes none of these
        // flags from its base. The rules array has six places, so kRuleFlags cannot have more rows
        // than that.
        rules[i] = flags.*Tafl::kRuleFlags[i].flag;
    }
}

SetupChoices ReadSetupChoices(const engine::Settings& store) {
    SetupChoices choices;
    if (std::string map = store.GetString(kMap); !map.empty()) {
        choices.map = std::move(map);
    }
    choices.custom_rules = ReadBool(store, kCustom);
    for (size_t i = 0; i < std::size(Tafl::kRuleFlags); ++i) {
        choices.rules[i] = ReadBool(store, FlagKey(i).c_str());
    }
    // Not a number, or outside what the slider gives: not remembered.
    const float difficulty = store.GetFloat(kDifficulty, -1);
    // The default of -1 for a missing key falls outside the range, and NaN fails both comparisons.
    if (difficulty >= 0.5f && difficulty <= 1) {
        choices.difficulty = difficulty;
    }
    const std::string side = store.GetString(kSide);
    for (size_t i = 0; i < kSides.size(); ++i) {
        if (side == kSides[i]) {
            choices.team = static_cast<int>(i) - 1;
        }
    }
    const std::string opponent = store.GetString(kOpponent);
    for (size_t i = 0; i < kOpponents.size(); ++i) {
        if (opponent == kOpponents[i]) {
            choices.opponent = static_cast<int>(i);
        }
    }
    return choices;
}

void WriteSetupChoices(engine::Settings& store, const SetupChoices& choices) {
    if (choices.map) {
        WriteString(store, kMap, *choices.map);
    }
    WriteBool(store, kCustom, choices.custom_rules);
    for (size_t i = 0; i < std::size(Tafl::kRuleFlags); ++i) {
        WriteBool(store, FlagKey(i).c_str(), choices.rules[i]);
    }
    if (choices.difficulty &&
        !(store.HasKey(kDifficulty) && store.GetFloat(kDifficulty) == *choices.difficulty)) {
        store.SetFloat(kDifficulty, *choices.difficulty);
    }
    // The range check keeps the index inside the table: team 1 picks place 2, "defenders".
    if (choices.team && *choices.team >= -1 && *choices.team <= 1) {
        WriteString(store, kSide, kSides[static_cast<size_t>(*choices.team + 1)]);
    }
    if (choices.opponent && *choices.opponent >= 0 && *choices.opponent <= 2) {
        WriteString(store, kOpponent, kOpponents[static_cast<size_t>(*choices.opponent)]);
    }
}
