#include "engine/core/sorting_layers.h"

#include <algorithm>

namespace engine {

void SortingLayers::SetOrder(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) {
        names.insert(names.begin(), "Default");
    }
    names_ = std::move(names);
}

int SortingLayers::IndexOf(const std::string& name) const {
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) {
        it = std::find(names_.begin(), names_.end(), "Default");
    }
    return static_cast<int>(it - names_.begin());
}

}  // namespace engine
