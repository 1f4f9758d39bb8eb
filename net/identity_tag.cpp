/*
 * Hashes the identity byte by byte, then XORs the upper half into the lower so that all 64 bits
 * affect the tag.
 */
#include "net/identity_tag.h"

#include <cstdint>
#include <cstdio>

std::string IdentityTag(const std::string& identity) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : identity) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash >> 32 ^ hash));
    return text;
}
