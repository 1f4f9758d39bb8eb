#pragma once

#include <string>

namespace engine {
class Engine;
}

// Starts a two-player match on the built-in map `map` at once, as "Play Local" and Begin on the
// set-up screen would; the scene's first frame is run first. False, with a line on stderr,
// when there is no such map.
bool StartLocalMatch(engine::Engine& engine, const std::string& map);
