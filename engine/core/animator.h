#pragma once

#include <memory>
#include <string>

#include "engine/core/animation_clip.h"
#include "engine/core/component.h"

namespace engine {

class GameObject;

// Plays the clips of a controller on its object: a trigger starts its clip from the start;
// each Update advances the clip, sets the tracked properties and calls the events passed.
// A disabled animator leaves the last pose in place.
class Animator : public Component {
  public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1;

    // Unknown triggers are logged and ignored.
    void SetTrigger(const std::string& trigger);
    // Starts a clip by name (what a trigger does).
    void Play(const std::string& clip_name);
    const std::string& CurrentClip() const { return current_name_; }
    float CurrentTime() const { return time_; }
    // A clip is running (a looping one always is; a one-shot until its end).
    bool IsPlaying() const;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Advance(float dt);
    void Apply(float t) const;
    void FireEvents(float from_exclusive, float to_inclusive);
    GameObject* TrackTarget(const AnimationTrack& track) const;

    std::shared_ptr<const AnimationClip> current_;
    std::string current_name_;
    float time_ = 0;
    // Events at exactly time_ have fired already; a freshly started clip has fired none.
    bool fresh_ = false;
    bool finished_ = false;
};

}  // namespace engine
