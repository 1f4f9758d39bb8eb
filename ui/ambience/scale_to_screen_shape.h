#pragma once

#include "engine/core/component.h"

// At start, stretches its layout element's height by a factor picked from the screen's aspect
// a = width / height: `max_size` on the tallest screens, `mid_size` once a > thres_mid,
// `min_size` once a > thres_min (so thres_min is the larger threshold). The width stays.
// With the defaults nothing changes.
class ScaleToAspect : public engine::Component {
  public:
    float thres_min = 0.47f;
    float thres_mid = 0.47f;
    float max_size = 1;
    float mid_size = 1;
    float min_size = 1;

    // The factor for an aspect ratio.
    float FactorFor(float aspect) const;

  protected:
    void Start() override;
};
