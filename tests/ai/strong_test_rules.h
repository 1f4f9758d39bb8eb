#pragma once

#include "rules/board.h"

namespace StrongTest {

// The rule flags the strong engine's small test boards vary; the King's throne always counts.
inline Tafl::Rules Flags(bool enclosure, bool corner_exit) {
    Tafl::Rules r;
    r.enclosure = enclosure;
    r.corner_exit = corner_exit;
    r.kings_throne = true;
    return r;
}

}  // namespace StrongTest
