#pragma once

#include <string>
#include <vector>

namespace engine {

// The pieces of `text` between line feeds, empty ones dropped, nothing else trimmed (a carriage
// return stays part of its line).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace engine
