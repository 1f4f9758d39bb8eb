/*
 * Turns sorting layer names into positions in the draw order and keeps a looked-up position for
 * reuse. Each change of the list raises version_, which SortingLayerIndex compares to tell when
 * its kept index is stale.
 */
#include "engine/core/sorting_layers.h"

#include <algorithm>

namespace engine {

SortingLayers& SortingLayers::operator=(const SortingLayers& other) {
    names_ = other.names_;
    // Counted up rather than copied from other: a copied number could equal the one a kept index
    // remembers, and that index would then be used with a different list.
    ++version_;
    return *this;
}

void SortingLayers::SetOrder(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) {
        names.insert(names.begin(), "Default");
    }
    names_ = std::move(names);
    ++version_;
}

int SortingLayers::IndexOf(const std::string& name) const {
    auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) {
        it = std::find(names_.begin(), names_.end(), "Default");
    }
    return static_cast<int>(it - names_.begin());
}

int SortingLayerIndex::Get(const SortingLayers& layers, const std::string& name) const {
    if (layers_ != &layers || version_ != layers.Version() || name_ != name) {
        index_ = layers.IndexOf(name);
        layers_ = &layers;
        version_ = layers.Version();
        name_ = name;
    }
    return index_;
}

}  // namespace engine
