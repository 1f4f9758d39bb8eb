#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The sorting layers of the world by name, drawn in list order (first is at the back).
// "Default" is always present; an unknown name draws on "Default".
class SortingLayers {
  public:
    SortingLayers() : names_{"Default"} {}
    SortingLayers(const SortingLayers&) = default;
    // Assigning counts as a change of order, like SetOrder.
    SortingLayers& operator=(const SortingLayers& other);

    // Replaces the order; "Default" is appended first when the list does not name it.
    void SetOrder(std::vector<std::string> names);
    int IndexOf(const std::string& name) const;
    const std::vector<std::string>& Names() const { return names_; }
    // Changes with every SetOrder.
    uint64_t Version() const { return version_; }

  private:
    std::vector<std::string> names_;
    uint64_t version_ = 0;
};

// One renderer's layer index, looked up again only when its layer name or the layers change.
class SortingLayerIndex {
  public:
    int Get(const SortingLayers& layers, const std::string& name) const;

  private:
    mutable const SortingLayers* layers_ = nullptr;
    mutable uint64_t version_ = 0;
    mutable std::string name_;
    mutable int index_ = 0;
};

}  // namespace engine
