#include "server/alias_rules.h"

#include "net/utf8.h"

namespace {

constexpr size_t kMaxAliasLength = 24;

bool Printable(char32_t c) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0x2028 && c != 0x2029 &&
           c != 0xFEFF;
}

}  // namespace

std::string CheckAlias(const std::string& alias) {
    const auto points = Utf8::CodePoints(alias);
    if (!points || points->empty() || points->size() > kMaxAliasLength) {
        return "Alias must be 1 to 24 printable characters";
    }
    for (const char32_t c : *points) {
        if (!Printable(c)) {
            return "Alias must be 1 to 24 printable characters";
        }
    }
    if (points->front() == U' ' || points->back() == U' ') {
        return "Alias must not start or end with a space";
    }
    return "";
}

std::string AliasKey(const std::string& alias) {
    std::string key = alias;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}
