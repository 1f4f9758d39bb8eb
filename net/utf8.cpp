/*
 * Decodes UTF-8 one sequence at a time, giving up on the whole text at the first bad byte; empty
 * text gives an empty list, not none.
 */
#include "net/utf8.h"

std::optional<std::vector<char32_t>> Utf8::CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // The smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t min = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        if (text.size() - i <= size_t(extra)) {
            return std::nullopt;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = cp << 6 | (next & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}
