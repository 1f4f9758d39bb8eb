#pragma once

#include <cstddef>

// Bounds on what a peer may make us hold. A length read from the network is checked against
// these before a byte of it is stored, so no peer decides how much memory a connection takes.
namespace FrameLimits {

inline constexpr size_t kMaxHeaderLength = 1024;               // our headers are about 100 bytes
inline constexpr size_t kMaxContentLength = 1024 * 1024;       // the largest board text is ~60 KiB
inline constexpr size_t kMaxInflatedLength = 4 * 1024 * 1024;  // a "map" value once gunzipped

}  // namespace FrameLimits
