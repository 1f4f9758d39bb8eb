#pragma once

#include <string>
#include <vector>

namespace engine {

// The sorting layers of the world by name, drawn in list order (first is at the back).
// "Default" is always present; an unknown name draws on "Default".
class SortingLayers {
  public:
    SortingLayers() : names_{"Default"} {}

    // Replaces the order; "Default" is appended first when the list does not name it.
    void SetOrder(std::vector<std::string> names);
    int IndexOf(const std::string& name) const;
    const std::vector<std::string>& Names() const { return names_; }

  private:
    std::vector<std::string> names_;
};

}  // namespace engine
