/*
 * Pins down the two alias functions with tables of cases. CheckAlias turns typed text into the
 * alias to keep or gives a reason for refusal, and AliasKey maps an alias to a key that is equal
 * for names that look alike. The functions are called directly, without a server or shared state,
 * and each row's name is printed when it fails.
 */
#include "server/alias_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message covers wrong lengths, invalid UTF-8, control characters and line separators; the
// other covers invisible, unassigned and private characters. Tests compare the full text, so a
// change of wording in the server must be made here too.
const std::string kNotPrintable = "Alias must be 1 to 24 printable characters";
const std::string kCannotBeShown = "Alias has characters that cannot be shown";

// Exactly one of `kept` and `refusal` is non-empty in each row.
struct CheckCase {
    const char* name;
    std::string typed;
    std::string kept;     // the alias kept when accepted
    std::string refusal;  // "" when accepted
};

TEST(AliasRules, WhiteSpaceIsTidiedAndWhatCannotBeShownIsRefused) {
    // Length is counted in characters after tidying. Twelve x and twelve é pass as 24 although
    // they take 36 bytes in UTF-8, and the row "24 once tidied" is typed with 30 characters but
    // shrinks to 12 + 1 + 11. A tab is refused even at the end, where a space would be trimmed.
    const std::vector<CheckCase> table = {
        {"plain", "Ragnar", "Ragnar", ""},
        {"accented, 24 characters", std::string(12, 'x') + "éééééééééééé",
         std::string(12, 'x') + "éééééééééééé", ""},
        {"spaces at the ends", "  Ragnar ", "Ragnar", ""},
        {"no-break and ideographic spaces at the ends", "\u00A0Ragnar\u3000", "Ragnar", ""},
        {"inner run of mixed spaces", "Ragnar \u00A0\u2003 Lodbrok", "Ragnar Lodbrok", ""},
        {"24 once tidied", "  " + std::string(12, 'a') + "   " + std::string(11, 'b') + "  ",
         std::string(12, 'a') + " " + std::string(11, 'b'), ""},
        {"fullwidth kept as typed", "Ａｌｉｃｅ", "Ａｌｉｃｅ", ""},
        {"astral letters", "\U0001D400\U0001D401", "\U0001D400\U0001D401", ""},
        {"empty", "", "", kNotPrintable},
        {"only spaces", " \u00A0\u3000 ", "", kNotPrintable},
        {"25 characters", std::string(25, 'x'), "", kNotPrintable},
        {"25 once tidied", std::string(12, 'a') + " " + std::string(12, 'b'), "", kNotPrintable},
        {"invalid UTF-8", "Rag\xC3", "", kNotPrintable},
        {"line feed inside", "Rag\nnar", "", kNotPrintable},
        {"tab at the end", "Ragnar\t", "", kNotPrintable},
        {"delete", "Rag\x7f", "", kNotPrintable},
        {"C1 next line", "Rag\u0085", "", kNotPrintable},
        {"line separator", "Rag\u2028nar", "", kNotPrintable},
        {"zero-width space", "Alice\u200B", "", kCannotBeShown},
        {"right-to-left override", "\u202Eecila", "", kCannotBeShown},
        {"byte order mark", "\uFEFFAlice", "", kCannotBeShown},
        {"soft hyphen", "Al\u00ADice", "", kCannotBeShown},
        {"private use", "Alice\uE000", "", kCannotBeShown},
        {"unassigned", "Alice\u0378", "", kCannotBeShown},
        {"noncharacter FFFE", "Alice\uFFFE", "", kCannotBeShown},
        {"noncharacter FDD0", "\uFDD0Alice", "", kCannotBeShown},
        {"astral noncharacter", "Alice\U0010FFFF", "", kCannotBeShown},
        {"nothing but a Hangul filler", "\u3164", "", kCannotBeShown},
    };
    for (const CheckCase& c : table) {
        const AliasCheck check = CheckAlias(c.typed);
        EXPECT_EQ(check.refusal, c.refusal) << c.name;
        // Compared for refused rows as well, so a refusal must come with an empty alias and not
        // with half-tidied text.
        EXPECT_EQ(check.alias, c.kept) << c.name;
    }
}

struct KeyCase {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

TEST(AliasRules, KeysAreEqualForLookAlikesOnly) {
    // The keys ignore case, width and composition, and one character may match several, as ß does
    // "SS". Accents and inner spaces still tell names apart.
    const std::vector<KeyCase> table = {
        {"case", "Alice", "aLICE", true},
        {"fullwidth", "Alice", "Ａｌｉｃｅ", true},
        {"composed and decomposed", "Ragn\u00E4r", "Ragna\u0308r", true},
        {"sharp s", "Stra\u00DFe", "STRASSE", true},
        {"Kelvin sign", "\u212Aarl", "karl", true},
        {"ligature", "\uFB01n", "fin", true},
        {"mathematical bold", "\U0001D400lice", "alice", true},
        {"Hangul filler dropped", "Alice\u3164", "Alice", true},
        {"an accent is a letter", "Ragnar", "Ragn\u00E4r", false},
        {"another name", "Alice", "Alicia", false},
        {"a space is kept", "Al ice", "Alice", false},
    };
    for (const KeyCase& c : table) {
        // Two empty keys would be equal and let a row marked `same` pass without comparing
        // anything.
        EXPECT_FALSE(AliasKey(c.a).empty()) << c.name;
        EXPECT_EQ(AliasKey(c.a) == AliasKey(c.b), c.same) << c.name;
    }
}

}  // namespace
