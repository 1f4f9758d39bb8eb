#pragma once

#include <string>

// The identity a client announces works as a bearer secret: logs name a player by this short
// tag (8 hex digits of a 64-bit FNV-1a hash), never by the identity itself. 32 bits of a
// random GUID say nothing useful about the other 90.
std::string IdentityTag(const std::string& identity);
