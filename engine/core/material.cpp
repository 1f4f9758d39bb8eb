/*
 * Looks up named colours and multiplies them into one tint, starting from white so that no colours
 * means no change.
 */
#include "engine/core/material.h"

namespace engine {

Color Material::GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::White() : it->second;
}

Color Material::Tint() const {
    Color tint = Color::White();
    for (const auto& [property, c] : colors_) {
        tint = tint * c;
    }
    return tint;
}

}  // namespace engine
