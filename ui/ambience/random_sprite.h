#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/gfx/sprite.h"

// At start, shows one of `sprites` chosen at random on its object's sprite renderer or image.
class RandomSprite : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Sprite>> sprites;

  protected:
    void Start() override;
};
