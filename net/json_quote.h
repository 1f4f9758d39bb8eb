#pragma once

#include <string>
#include <string_view>

// A string as a JSON string literal, appended to `out`, byte for byte as nlohmann::json's dump
// writes it (no ASCII escapes beyond JSON's own; invalid UTF-8 of our own becomes U+FFFD, so it
// never stops a send). Every frame sent quotes a few: ASCII, the common case, is done here
// without building a json value.
void AppendQuoted(std::string& out, std::string_view text);
std::string Quoted(std::string_view text);
