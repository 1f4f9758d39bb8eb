#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/gfx/color.h"

namespace engine {

// Named colour properties ("_TeamColor", "_Color") that tint whatever draws with the material:
// the drawn colour is the renderer's colour times every colour property.
class Material {
  public:
    std::string name;

    void SetColor(const std::string& property, Color c) { colors_[property] = c; }
    // White for a property the material does not have.
    Color GetColor(const std::string& property) const;
    bool HasColor(const std::string& property) const { return colors_.count(property) > 0; }
    Color Tint() const;

  private:
    std::map<std::string, Color> colors_;
};

}  // namespace engine
