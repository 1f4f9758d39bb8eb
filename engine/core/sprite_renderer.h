#pragma once

#include <memory>
#include <string>

#include "engine/core/animated_targets.h"
#include "engine/core/component.h"
#include "engine/core/material.h"
#include "engine/core/renderable.h"
#include "engine/core/sorting_layers.h"
#include "engine/gfx/color.h"
#include "engine/gfx/sprite.h"

namespace engine {

// Draws a sprite at its object's transform: tinted by `color` and its material, flipped,
// ordered by sorting layer (by name), then sorting order. No sprite: nothing is drawn.
class SpriteRenderer : public Component,
                       public Renderable,
                       public ColorTarget,
                       public SpriteTarget {
  public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();
    bool flip_x = false;
    bool flip_y = false;
    std::string sorting_layer = "Default";
    int sorting_order = 0;

    // This renderer's own material: the shared one is copied on first use, so changing it
    // changes this renderer only.
    Material& GetMaterial();
    void SetSharedMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    const Material* SharedMaterial() const { return material_.get(); }

    void CollectDrawItems(std::vector<SortedDrawItem>& out,
                          const SortingLayers& layers) const override;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void SetSprite(std::shared_ptr<Sprite> s) override { sprite = std::move(s); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::shared_ptr<Material> material_;
    bool own_material_ = false;
    SortingLayerIndex layer_index_;
};

}  // namespace engine
