#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/color.h"

namespace engine {

struct Sprite;

// One keyframe. Which field counts depends on the track's property.
struct AnimationKey {
    float time = 0;
    Vec3 vector;                     // Position (local), Scale
    float number = 0;                // Rotation (degrees)
    Color color = Color::White();    // Color
    std::shared_ptr<Sprite> sprite;  // Sprite (held until the next key)
    bool flag = true;                // Active

    static AnimationKey Vector(float t, Vec3 v) {
        AnimationKey k;
        k.time = t;
        k.vector = v;
        return k;
    }
    static AnimationKey Number(float t, float n) {
        AnimationKey k;
        k.time = t;
        k.number = n;
        return k;
    }
    static AnimationKey Tint(float t, Color c) {
        AnimationKey k;
        k.time = t;
        k.color = c;
        return k;
    }
    static AnimationKey Frame(float t, std::shared_ptr<Sprite> s) {
        AnimationKey k;
        k.time = t;
        k.sprite = std::move(s);
        return k;
    }
    static AnimationKey Flag(float t, bool on) {
        AnimationKey k;
        k.time = t;
        k.flag = on;
        return k;
    }
};

// Keys of one property of one object, sorted by time. `path` names a descendant of the
// animated object ("Body/Shadow"); empty is the object itself. Between keys, vectors, numbers
// and colours are interpolated linearly; sprites and the active flag step.
struct AnimationTrack {
    enum class Property { Position, Scale, Rotation, Color, Sprite, Active };
    std::string path;
    Property property = Property::Position;
    std::vector<AnimationKey> keys;
};

// At `time` into the clip, the handler `function` is called on the animated object's
// components (GameObject::SendMessage) with `argument`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string argument;
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

// Clips by name, the triggers that start them, and the clip to play at start and after a
// non-looping clip ends (empty: hold the last pose).
struct AnimatorController {
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    std::map<std::string, std::string> triggers;
    std::string default_clip;

    void AddClip(std::shared_ptr<const AnimationClip> clip) { clips[clip->name] = std::move(clip); }
};

}  // namespace engine
