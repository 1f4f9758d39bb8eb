#pragma once

#include <string>

// Why `alias` cannot be registered, or "" when it can: 1 to 24 characters of valid UTF-8,
// none of them a control character, no space at either end.
std::string CheckAlias(const std::string& alias);
// The form in which aliases must be unique: ASCII letters folded to lower case, so "Bob" and
// "bob" cannot be two players.
std::string AliasKey(const std::string& alias);
