#pragma once

#include <cmath>

#include "engine/core/math.h"

namespace engine {

// A 2D affine map p -> (a*x + c*y + tx, b*x + d*y + ty), with depth carried alongside
// (z -> z_scale*z + tz). Transforms compose these from their position, rotation about z and
// scale.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    float z_scale = 1, tz = 0;

    static Affine2 FromTrs(Vec3 position, float degrees, Vec3 scale) {
        const float radians = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y,
                position.x,   position.y,   scale.z,       position.z};
    }

    // this * other: apply `other` first.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b,   b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d,   a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty,
                z_scale * o.z_scale, z_scale * o.tz + tz};
    }

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec3 Apply(Vec3 p) const {
        const Vec2 xy = Apply(p.xy());
        return {xy.x, xy.y, z_scale * p.z + tz};
    }

    // The inverse map; a degenerate (zero-scale) map inverts to a map onto the origin.
    Affine2 Inverse() const {
        const float det = a * d - b * c;
        if (det == 0) {
            return {0, 0, 0, 0, 0, 0, 0, 0};
        }
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        const float iz = z_scale == 0 ? 0 : 1 / z_scale;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty), iz, -tz * iz};
    }
};

}  // namespace engine
