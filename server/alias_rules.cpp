/*
 * Turns a typed alias into the form that is kept, plus the key that decides whether two aliases
 * clash. CheckAlias decodes the bytes to code points, refuses unwanted characters, tidies the
 * spaces, and only then measures the length and asks AliasKey for the folded form. The first
 * failing step ends the check with its reason, and the alias and key are then both empty.
 */
#include "server/alias_rules.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string>
#include <utility>
#include <vector>

#include "net/utf8.h"

namespace {

constexpr size_t kMaxAliasLength = 24;
constexpr const char* kNotPrintable = "Alias must be 1 to 24 printable characters";
constexpr const char* kCannotBeShown = "Alias has characters that cannot be shown";

bool IsControl(char32_t c) {
    const auto type = u_charType(UChar32(c));
    return type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool CannotBeShown(char32_t c) {
    switch (u_charType(UChar32(c))) {
        case U_FORMAT_CHAR:
        case U_PRIVATE_USE_CHAR:
        case U_SURROGATE:
        case U_UNASSIGNED:
            return true;
        default:
            return u_hasBinaryProperty(UChar32(c), UCHAR_NONCHARACTER_CODE_POINT);
    }
}

// Controls are refused before this, so the white space left is the spaces of one line.
std::vector<char32_t> TidySpaces(const std::vector<char32_t>& points) {
    std::vector<char32_t> tidy;
    bool space_pending = false;
    for (const char32_t c : points) {
        if (u_isUWhiteSpace(UChar32(c))) {
            // Stays false until a character has been kept, so leading white space vanishes;
            // trailing white space leaves it set with nothing after it to write the space. "  a
            // b " becomes "a b".
            space_pending = !tidy.empty();
            continue;
        }
        if (space_pending) {
            tidy.push_back(U' ');
            space_pending = false;
        }
        tidy.push_back(c);
    }
    return tidy;
}

std::string ToUtf8(const std::vector<char32_t>& points) {
    icu::UnicodeString text;
    for (const char32_t c : points) {
        text.append(UChar32(c));
    }
    std::string out;
    return text.toUTF8String(out);
}

AliasCheck Refused(const char* reason) {
    return {"", reason, ""};
}

}  // namespace

AliasCheck CheckAlias(std::string_view typed) {
    const auto points = Utf8::CodePoints(typed);
    if (!points) {
        return Refused(kNotPrintable);
    }
    for (const char32_t c : *points) {
        // Has to come before TidySpaces: ICU counts a tab or line feed as white space too, so it
        // would quietly become a space instead of being refused.
        if (IsControl(c)) {
            return Refused(kNotPrintable);
        }
        if (CannotBeShown(c)) {
            return Refused(kCannotBeShown);
        }
    }
    const std::vector<char32_t> tidy = TidySpaces(*points);
    // The size counts code points, not bytes: 24 letters of two UTF-8 bytes each still fit.
    if (tidy.empty() || tidy.size() > kMaxAliasLength) {
        return Refused(kNotPrintable);
    }
    std::string alias = ToUtf8(tidy);
    std::string key = AliasKey(alias);
    // Aliases that fold to nothing would all share the key "" and clash with each other, so they
    // are refused here; a failed folding ends up here too.
    if (key.empty()) {
        return Refused(kCannotBeShown);
    }
    return {std::move(alias), "", std::move(key)};
}

std::string AliasKey(std::string_view alias) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status)) {
        return "";  // no folding data: every alias is refused rather than compared unfolded
    }
    const icu::UnicodeString key = fold->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(alias.data(), int32_t(alias.size()))),
        status);
    if (U_FAILURE(status)) {
        return "";
    }
    std::string out;
    return key.toUTF8String(out);
}
