#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

// A scene object: a name, an active flag, a transform and its components. Objects are made and
// destroyed only through their Scene; keep Ref<GameObject> to hold on to one.
class GameObject : public Trackable {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene& GetScene() const { return scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    bool ActiveSelf() const { return active_self_; }
    bool ActiveInHierarchy() const {
        return active_in_hierarchy_ == Kept::kNothing ? WorkOutActiveInHierarchy()
                                                      : active_in_hierarchy_ == Kept::kActive;
    }
    // Deactivating disables every component below and stops their routines.
    void SetActive(bool active);
    // True from Destroy (end of frame) until the object is gone.
    bool IsDestroying() const { return destroying_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        Attach(std::move(component));
        return result;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && found->IsAlive()) {
                return found;
            }
        }
        return nullptr;
    }

    // This object first, then its descendants depth-first in child order.
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Calls the handler named `name` on every component of this object; false if none has one.
    bool SendMessage(const std::string& name, const std::string& argument = {});

  private:
    friend class Scene;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component);
    // Sends OnEnable/OnDisable through the subtree after its hierarchy activity changed.
    void HierarchyActiveChanged(bool was_active);
    void PropagateActive(bool now_active);
    // After this object's active flag, life or parent changed: the kept answers of
    // ActiveInHierarchy here and below are forgotten.
    void ForgetActiveInHierarchy();
    bool WorkOutActiveInHierarchy() const;

    enum class Kept : uint8_t { kNothing, kActive, kInactive };

    Scene& scene_;
    std::string name_;
    Transform transform_{*this};
    bool active_self_ = true;
    bool destroying_ = false;
    bool disposing_ = false;
    // ActiveInHierarchy's answer; a kept answer always has kept answers above it.
    mutable Kept active_in_hierarchy_ = Kept::kNothing;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool include_inactive) const {
    if (!include_inactive && !ActiveInHierarchy()) {
        return nullptr;
    }
    if (T* own = GetComponent<T>()) {
        return own;
    }
    for (const Transform* child : transform_.Children()) {
        if (T* found = child->GetGameObject().GetComponentInChildren<T>(include_inactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive && !ActiveInHierarchy()) {
        return out;
    }
    for (const auto& c : components_) {
        if (auto* found = dynamic_cast<T*>(c.get()); found != nullptr && found->IsAlive()) {
            out.push_back(found);
        }
    }
    for (const Transform* child : transform_.Children()) {
        auto below = child->GetGameObject().GetComponentsInChildren<T>(include_inactive);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

}  // namespace engine
