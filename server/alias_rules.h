#pragma once

#include <string>
#include <string_view>

// An alias as the server keeps and shows it, or why it cannot be registered.
struct AliasCheck {
    std::string alias;    // what was typed, white space trimmed and inner runs made one space
    std::string refusal;  // "" when it can be registered
    std::string key;      // AliasKey(alias), made once here for the caller's uniqueness check
};

// Refuses what is not valid UTF-8, a control character or line break anywhere, a character
// that cannot be shown (format such as U+200B or U+202E, private use, unassigned,
// noncharacter), and anything not 1 to 24 characters once the white space is tidied.
AliasCheck CheckAlias(std::string_view typed);

// The form in which aliases must be unique: NFKC_Casefold, so "Alice", "ALICE" and a fullwidth
// "Ａｌｉｃｅ" cannot be three players. "" for an alias of nothing but characters the folding
// drops (a Hangul filler, say).
std::string AliasKey(std::string_view alias);
