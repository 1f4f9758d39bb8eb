/*
 * Plays one animation clip at a time on a game object, moving a playhead by scaled frame time,
 * posing the objects its tracks name and calling the handlers of the events it passes. Start,
 * triggers and the return to the default clip all go through Play, which rewinds and poses the
 * first moment at once. After that, Update drives Advance, which uses Apply for the pose and
 * FireEvents for the events. A handler may itself start another clip, so current_ is compared with
 * the clip in hand after events have fired.
 */
#include "engine/core/animator.h"

#include <algorithm>

#include "engine/core/animated_targets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/gfx/sprite.h"

namespace engine {

namespace {

using Property = AnimationTrack::Property;

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// The keys around t and the blend between them (the same key twice at the ends).
struct Span {
    const AnimationKey* from;
    const AnimationKey* to;
    float blend;
};

// Needs at least one key, sorted by time. Before the first key or from the last one on, that key
// holds. With keys at 1 and 3, t = 2.5 gives a blend of 1.5 / 2 = 0.75. A key exactly at t becomes
// `from` with blend 0.
Span Locate(const std::vector<AnimationKey>& keys, float t) {
    auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                  [](float v, const AnimationKey& k) { return v < k.time; });
    if (after == keys.begin()) {
        return {&keys.front(), &keys.front(), 0};
    }
    if (after == keys.end()) {
        return {&keys.back(), &keys.back(), 0};
    }
    const AnimationKey& a = *(after - 1);
    const AnimationKey& b = *after;
    const float span = b.time - a.time;
    return {&a, &b, span > 0 ? (t - a.time) / span : 1.0f};
}

// Finds the first living component that also implements the interface T, or null. The object keeps
// ownership.
template <class T>
T* FindComponentOf(GameObject& object) {
    for (const auto& c : object.Components()) {
        if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && c->IsAlive()) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

void Animator::Start() {
    // A clip started before Start ran is kept rather than replaced by the default.
    if (current_ == nullptr && controller != nullptr && !controller->default_clip.empty()) {
        Play(controller->default_clip);
    }
}

void Animator::SetTrigger(const std::string& trigger) {
    if (controller == nullptr) {
        Log::Write("Animator on " + GetGameObject().Name() + " has no controller");
        return;
    }
    auto it = controller->triggers.find(trigger);
    if (it == controller->triggers.end()) {
        Log::Write("Animator on " + GetGameObject().Name() + " has no trigger " + trigger);
        return;
    }
    Play(it->second);
}

// Restarts the clip even if it is already playing. An unknown name leaves the current clip
// running.
void Animator::Play(const std::string& clip_name) {
    if (controller == nullptr) {
        return;
    }
    auto it = controller->clips.find(clip_name);
    if (it == controller->clips.end()) {
        Log::Write("Animator on " + GetGameObject().Name() + " has no clip " + clip_name);
        return;
    }
    current_ = it->second;
    current_name_ = clip_name;
    time_ = 0;
    // Events at time 0 do not fire here but in the next Advance, which sees this flag.
    fresh_ = true;
    finished_ = false;
    Apply(0);
}

bool Animator::IsPlaying() const {
    return current_ != nullptr && !finished_;
}

void Animator::Update() {
    if (current_ != nullptr && !finished_) {
        Advance(Time::Delta() * speed);
    }
}

void Animator::Advance(float dt) {
    // Keep the clip alive across event handlers that start another clip.
    const std::shared_ptr<const AnimationClip> clip = current_;
    // FireEvents leaves out its lower bound, so starting from 0 would miss events at exactly 0; -1
    // lets them in.
    const float from = fresh_ ? -1.0f : time_;
    fresh_ = false;
    float to = time_ + dt;
    // A looping clip without a positive length takes the one-shot path below, as subtracting its
    // length would never end the lap loop.
    if (clip->loop && clip->length > 0) {
        float start = from;
        // With length 1, time 0.9 and a step of 1.3, `to` is 2.2: events fire over 0.9 to 1, then
        // over a full lap, then up to 0.2. Landing exactly on the end does not wrap until the next
        // step.
        while (to > clip->length) {
            FireEvents(start, clip->length);
            // A handler started another clip, so time_ now belongs to that one and must not be
            // overwritten.
            if (current_ != clip) {
                return;
            }
            to -= clip->length;
            start = -1.0f;  // a new lap fires the events at 0 again
        }
        time_ = to;
        // The pose comes before the events, so handlers see the objects where this moment puts
        // them.
        Apply(to);
        FireEvents(start, to);
        return;
    }
    // Stopping at the length shows the final pose and fires events placed exactly at the end,
    // however long the step.
    to = std::min(to, clip->length);
    time_ = to;
    Apply(to);
    FireEvents(from, to);
    // Skipped if a handler switched clips, since the new one has not ended. A default clip that
    // ends is not restarted but holds its last pose.
    if (current_ == clip && to >= clip->length) {
        finished_ = true;
        if (controller != nullptr && !controller->default_clip.empty() &&
            controller->default_clip != current_name_) {
            Play(controller->default_clip);
        }
    }
}

// Events fire in list order, not sorted by time. The half-open range keeps an event on the
// boundary of two steps from firing twice.
void Animator::FireEvents(float from_exclusive, float to_inclusive) {
    const std::shared_ptr<const AnimationClip> clip = current_;
    for (const AnimationEvent& e : clip->events) {
        if (e.time > from_exclusive && e.time <= to_inclusive) {
            if (!GetGameObject().SendMessage(e.function, e.argument)) {
                Log::Write("Animation event " + e.function + " has no handler on " +
                           GetGameObject().Name());
            }
            // The handler may have switched clips or destroyed this animator; the remaining events
            // then no longer apply.
            if (current_ != clip || !IsAlive()) {
                return;
            }
        }
    }
}

GameObject* Animator::TrackTarget(const AnimationTrack& track) const {
    if (track.path.empty()) {
        return &GetGameObject();
    }
    Transform* t = GetTransform().Find(track.path);
    return t != nullptr ? &t->GetGameObject() : nullptr;
}

// Needs a current clip. Tracks with no keys, or whose path finds no object, are skipped and the
// others still apply.
void Animator::Apply(float t) const {
    for (const AnimationTrack& track : current_->tracks) {
        GameObject* target = track.keys.empty() ? nullptr : TrackTarget(track);
        if (target == nullptr) {
            continue;
        }
        const Span s = Locate(track.keys, t);
        Transform& tr = target->GetTransform();
        switch (track.property) {
            case Property::Position:
                tr.SetLocalPosition(Lerp(s.from->vector, s.to->vector, s.blend));
                break;
            case Property::Scale:
                tr.SetLocalScale(Lerp(s.from->vector, s.to->vector, s.blend));
                break;
            case Property::Rotation:
                tr.SetLocalRotation(Lerp(s.from->number, s.to->number, s.blend));
                break;
            case Property::Color:
                if (auto* c = FindComponentOf<ColorTarget>(*target)) {
                    c->SetColor(Lerp(s.from->color, s.to->color, s.blend));
                }
                break;
            case Property::Sprite:
                if (auto* sp = FindComponentOf<SpriteTarget>(*target)) {
                    // Sprites cannot be blended, so the earlier key holds while blend is below 1.
                    // When t reaches the next key, Locate returns that one as `from`.
                    sp->SetSprite(s.blend >= 1.0f ? s.to->sprite : s.from->sprite);
                }
                break;
            case Property::Active:
                target->SetActive(s.blend >= 1.0f ? s.to->flag : s.from->flag);
                break;
        }
    }
}

}  // namespace engine
