#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

// A behaviour attached to a scene object. The scene calls, in this order:
//   Awake       once, when the component is added (the object's other components may not exist
//               yet);
//   OnEnable    whenever it becomes enabled on an object active in the hierarchy;
//   Start       once, before its first Update, after every component of the scene built so far
//               exists;
//   FixedUpdate every fixed step (0.02 s of game time), Update and LateUpdate every frame,
//               only while enabled and active;
//   OnDisable, OnApplicationQuit, OnDestroy as their names say.
// Routines started here belong to this component: they end when it is destroyed or its
// object is deactivated.
class Component : public Trackable {
  public:
    ~Component() override = default;

    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Runs `routine` up to its first wait now, then resumes it from the frame loop.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Calls `fn` first `first_delay` seconds from now, then every `interval` seconds. Late
    // frames are not allowed to drift the schedule: each call is due `interval` after the
    // previous due time, not after the previous call.
    RoutineId InvokeRepeating(std::function<void()> fn, double first_delay, double interval);

    // A handler that animation events and GameObject::SendMessage can reach by name.
    using MessageHandler = std::function<void(const std::string& argument)>;
    void AddMessageHandler(const std::string& name, MessageHandler handler);
    bool HandleMessage(const std::string& name, const std::string& argument);

  protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Scene;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    std::map<std::string, MessageHandler> handlers_;
};

}  // namespace engine
