/*
 * Links a component to its object and scene, and runs its routines in the scene's scheduler with
 * the component as owner, so they can be stopped together. Being active takes both the component's
 * own flag and an active object.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

Scene& Component::GetScene() const {
    return owner_->GetScene();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && owner_ != nullptr && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_ || !IsAlive()) {
        return;
    }
    // Set before the callback, which therefore sees the new state. On an inactive object only the
    // flag changes.
    enabled_ = enabled;
    if (owner_->ActiveInHierarchy()) {
        if (enabled) {
            OnEnable();
        } else {
            OnDisable();
        }
    }
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!IsAlive() || !owner_->ActiveInHierarchy()) {
        Log::Write("Routine not started: " + (owner_ ? owner_->Name() : std::string("?")) +
                   " is inactive");
        // 0 tells the caller that nothing was started.
        return 0;
    }
    return GetScene().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineId id) {
    GetScene().Routines().Stop(id);
}

void Component::StopAllRoutines() {
    GetScene().Routines().StopOwnedBy(this);
}

namespace {
Routine Repeat(std::function<void()> fn, double first_at, double interval) {
    double due = first_at;
    for (;;) {
        co_await WaitUntil(due);
        fn();
        if (interval > 0) {
            // With due 10, interval 2 and a frame at 10.5, the next call is due at 12, not 12.5.
            due += interval;
        } else {
            // For an interval of 0 or less due stays at a time already reached, so this wait is
            // what spaces the calls a frame apart.
            co_await NextFrame();
        }
    }
}
}  // namespace

RoutineId Component::InvokeRepeating(std::function<void()> fn, double first_delay,
                                     double interval) {
    return StartRoutine(Repeat(std::move(fn), GetScene().Now() + first_delay, interval));
}

void Component::AddMessageHandler(const std::string& name, MessageHandler handler) {
    // One handler per name: adding again replaces the earlier one.
    handlers_[name] = std::move(handler);
}

bool Component::HandleMessage(const std::string& name, const std::string& argument) {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) {
        return false;
    }
    // Copy: the handler may replace itself.
    MessageHandler handler = it->second;
    handler(argument);
    return true;
}

}  // namespace engine
