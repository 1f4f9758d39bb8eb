/*
 * Owns the scene's objects and drives their components through the frame. New components enter one
 * list for the update passes and another for those awaiting Start. Destroy only queues a target;
 * EndFrame disposes of the queue, compacts the lists and frees the memory. DestroyImmediate runs
 * the callbacks at once but still parks the memory until EndFrame, so pointers held by running
 * code stay valid. EndFrame must therefore not be called from inside a pass.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

Scene::Scene(const Clock& clock) : clock_(clock), routines_(clock) {}

Scene::~Scene() {
    // Done in the destructor body, while the lists and the scheduler that disposal uses still
    // exist.
    DestroyAll();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    // Held by pointer, so references to objects survive growth of the list.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *objects_.back();
    if (parent != nullptr) {
        object.GetTransform().SetParent(&parent->GetTransform(), false);
    }
    return object;
}

GameObject& Scene::Instantiate(const Template& tmpl, GameObject* parent) {
    GameObject& root = tmpl.build(*this);
    if (parent != nullptr) {
        root.GetTransform().SetParent(&parent->GetTransform(), false);
    }
    return root;
}

GameObject& Scene::Instantiate(const Template& tmpl, Vec3 position, GameObject* parent) {
    GameObject& root = Instantiate(tmpl, parent);
    // Comes after building and parenting, so it overrides the position they left.
    root.GetTransform().SetPosition(position);
    return root;
}

// Scans in creation order, so among active objects sharing a name the oldest wins.
GameObject* Scene::Find(std::string_view name) const {
    for (const auto& object : objects_) {
        if (object->Name() == name && object->ActiveInHierarchy()) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
        if (object->GetTransform().Parent() == nullptr) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

void Scene::Register(Component& component) {
    components_.push_back(&component);
    unstarted_.push_back(&component);
}

void Scene::Unregister(Component& component) {
    // Slots are nulled, not erased, because a pass may be walking these lists by index; EndFrame
    // compacts them.
    std::replace(components_.begin(), components_.end(), &component,
                 static_cast<Component*>(nullptr));
    std::replace(unstarted_.begin(), unstarted_.end(), &component,
                 static_cast<Component*>(nullptr));
}

void Scene::Destroy(GameObject& object) {
    if (!object.IsAlive() || object.destroying_) {
        return;
    }
    // Keeps a second call from queuing the object again before EndFrame.
    object.destroying_ = true;
    pending_objects_.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.IsAlive()) {
        // A component queued twice is disposed of once, since DestroyImmediate ignores one that is
        // no longer alive.
        pending_components_.emplace_back(&component);
    }
}

void Scene::Dispose(Component& component, bool was_enabled_and_active) {
    if (was_enabled_and_active) {
        component.OnDisable();
    }
    component.OnDestroy();
    // Follows the callbacks, so routines they start for this component are stopped too. Expire
    // comes last, which keeps Refs to the component valid during OnDisable and OnDestroy.
    routines_.StopOwnedBy(&component);
    Unregister(component);
    component.Expire();
}

void Scene::DestroyImmediate(Component& component) {
    if (!component.IsAlive()) {
        return;
    }
    GameObject& owner = component.GetGameObject();
    Dispose(component, component.IsActiveAndEnabled());
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        // The component may be the very one whose method is running, so its memory is kept until
        // EndFrame.
        dead_components_.push_back(std::move(*it));
        list.erase(it);
    }
}

void Scene::DestroyImmediate(GameObject& object) {
    // A queued object already has `destroying_` set, so `disposing_` is the flag that stops
    // re-entry from a callback.
    if (!object.IsAlive() || object.disposing_) {
        return;
    }
    object.disposing_ = true;
    object.destroying_ = true;
    // Read before any callback runs, so all components are judged by the state the object had on
    // entry.
    const bool active = object.ActiveInHierarchy();
    for (const auto& c : object.components_) {
        if (c->IsAlive()) {
            Dispose(*c, active && c->Enabled());
        }
    }
    // Copy: each child detaches itself from this list.
    const std::vector<Transform*> children = object.GetTransform().Children();
    // Children go last to first, after the parent's own components have been disposed of.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DestroyImmediate((*it)->GetGameObject());
    }
    object.GetTransform().Detach();
    object.Expire();
    object.ForgetActiveInHierarchy();
    if (auto owned = TakeObject(object)) {
        dead_objects_.push_back(std::move(owned));
    }
}

std::unique_ptr<GameObject> Scene::TakeObject(GameObject& object) {
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [&](const auto& o) { return o.get() == &object; });
    if (it == objects_.end()) {
        return nullptr;
    }
    // Ownership moves out before the erase, which would otherwise delete the object.
    std::unique_ptr<GameObject> owned = std::move(*it);
    objects_.erase(it);
    return owned;
}

void Scene::DestroyAll() {
    while (!objects_.empty()) {
        // Roots only: each takes its subtree with it.
        GameObject* root = nullptr;
        // The search restarts each round because disposal changes the list; objects created by
        // callbacks are picked up as well.
        for (const auto& object : objects_) {
            if (object->GetTransform().Parent() == nullptr) {
                root = object.get();
                break;
            }
        }
        // If no root is found, the first object is taken, so the loop still has something to
        // destroy.
        DestroyImmediate(root != nullptr ? *root : *objects_.front());
    }
    EndFrame();
}

template <class Fn>
void Scene::ForEachRunnable(Fn fn) {
    // Components added during the pass wait for the next frame.
    const size_t count = components_.size();
    // Walks by index because callbacks may add components, which can reallocate the list. Each
    // check is made on arrival, so a component disabled earlier in the pass is skipped.
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->IsActiveAndEnabled() && !c->GetGameObject().IsDestroying()) {
            fn(*c);
        }
    }
}

void Scene::StartPending() {
    // The same pass as over every component, visiting only those that may still start.
    const size_t count = unstarted_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = unstarted_[i];
        if (c != nullptr && !c->started_ && c->IsActiveAndEnabled() &&
            !c->GetGameObject().IsDestroying()) {
            // Set before the call, so a nested pass cannot start the component twice.
            c->started_ = true;
            c->Start();
        }
    }
    // Components that are still inactive or disabled stay listed and are tried again on the next
    // call.
    std::erase_if(unstarted_, [](const Component* c) { return c == nullptr || c->started_; });
}

void Scene::FixedUpdate() {
    ForEachRunnable([](Component& c) {
        // Unstarted components are passed over here; only StartPending and Update call Start.
        if (c.started_) {
            c.FixedUpdate();
        }
    });
}

void Scene::Update() {
    ForEachRunnable([](Component& c) {
        // Start may disable the component or deactivate its object.
        if (!c.started_) {
            c.started_ = true;
            c.Start();
            if (!c.IsActiveAndEnabled()) {
                return;
            }
        }
        c.Update();
    });
}

void Scene::LateUpdate() {
    ForEachRunnable([](Component& c) {
        if (c.started_) {
            c.LateUpdate();
        }
    });
}

void Scene::ApplicationQuit() {
    const size_t count = components_.size();
    for (size_t i = 0; i < count; ++i) {
        // Disabled and inactive components are told too; only nulled slots are skipped.
        if (Component* c = components_[i]) {
            c->OnApplicationQuit();
        }
    }
}

void Scene::EndFrame() {
    // Destroying may queue more (OnDestroy calling Destroy); loop until settled.
    while (!pending_objects_.empty() || !pending_components_.empty()) {
        // Moved into locals so that callbacks can queue more without disturbing the loops below.
        // The clear() calls put the moved-from vectors into a known empty state.
        auto objects = std::move(pending_objects_);
        auto components = std::move(pending_components_);
        pending_objects_.clear();
        pending_components_.clear();
        for (auto& c : components) {
            if (c) {
                DestroyImmediate(*c);
            }
        }
        for (auto& o : objects) {
            if (o) {
                DestroyImmediate(*o);
            }
        }
    }
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                      components_.end());
    std::erase(unstarted_, nullptr);
    // Freed only once the queues are empty and no more disposal callbacks are due.
    dead_components_.clear();
    dead_objects_.clear();
}

}  // namespace engine
