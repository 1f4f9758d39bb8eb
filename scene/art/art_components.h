#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {
struct Sprite;
}

// Small behaviours the board's art uses.

// Picks one of its tile looks from the square it stands on when it starts, laying the two
// looks out as a checker so a board does not look like one stamp repeated.
class TileLook : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Sprite>> looks;

  protected:
    void Start() override;
};

// Fades every sprite renderer of its object in, holds, fades out, then removes the object.
class FadeAndRemove : public engine::Component {
  public:
    float fade_in = 0.25f;
    float hold = 1.1f;
    float fade_out = 0.9f;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Apply(float alpha);
    float age_ = 0;
    std::vector<float> base_alpha_;
};

// Scales its object's sprite to cover exactly what the main camera shows (a backdrop that
// follows the camera). The software renderer draws a sprite through a scratch copy of its
// on-screen size, so a backdrop much larger than the screen would cost a fortune.
class FitToView : public engine::Component {
  public:
    float margin = 1.02f;

  protected:
    void LateUpdate() override;
};
