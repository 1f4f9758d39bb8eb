/*
 * Passes a scene object's activity changes and messages on to its components and children. Whether
 * it is active in the hierarchy is worked out on demand from its own flag, its life and its
 * parent, then kept until forgotten. SetActive takes the old answer, changes the flag, forgets the
 * kept answers, and sends OnEnable or OnDisable down the subtree if the new answer differs.
 */
#include "engine/core/game_object.h"

#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::WorkOutActiveInHierarchy() const {
    // The parent is asked even when this object is inactive, so that its answer is kept too
    // and forgetting may stop at the first object with nothing kept.
    const Transform* parent = transform_.Parent();
    const bool parent_active = parent == nullptr || parent->GetGameObject().ActiveInHierarchy();
    active_in_hierarchy_ =
        active_self_ && IsAlive() && parent_active ? Kept::kActive : Kept::kInactive;
    return active_in_hierarchy_ == Kept::kActive;
}

void GameObject::ForgetActiveInHierarchy() {
    // Working out an answer also keeps one for every ancestor, so nothing kept here means nothing
    // kept below.
    if (active_in_hierarchy_ == Kept::kNothing) {
        return;
    }
    active_in_hierarchy_ = Kept::kNothing;
    for (Transform* child : transform_.Children()) {
        child->GetGameObject().ForgetActiveInHierarchy();
    }
}

void GameObject::SetActive(bool active) {
    if (active == active_self_) {
        return;
    }
    // Must be read before the flag changes; under an inactive parent the answer is false both
    // times and no handler runs.
    const bool was_active = ActiveInHierarchy();
    active_self_ = active;
    ForgetActiveInHierarchy();
    HierarchyActiveChanged(was_active);
}

void GameObject::HierarchyActiveChanged(bool was_active) {
    const bool now_active = ActiveInHierarchy();
    if (was_active != now_active) {
        PropagateActive(now_active);
    }
}

void GameObject::PropagateActive(bool now_active) {
    // Copies: a handler may add components or re-parent children.
    std::vector<Ref<Component>> components;
    for (const auto& c : components_) {
        components.emplace_back(c.get());
    }
    for (const Ref<Component>& c : components) {
        // An earlier handler may have destroyed or disabled this component, so it is checked just
        // before its call.
        if (!c || !c->Enabled()) {
            continue;
        }
        if (now_active) {
            c->OnEnable();
        } else {
            c->OnDisable();
            scene_.Routines().StopOwnedBy(c.Get());
        }
    }
    std::vector<Ref<GameObject>> children;
    for (Transform* child : transform_.Children()) {
        children.emplace_back(&child->GetGameObject());
    }
    for (const Ref<GameObject>& child : children) {
        // A child switched off by its own flag was inactive before and stays so, along with
        // everything below it.
        if (child && child->ActiveSelf()) {
            child->PropagateActive(now_active);
        }
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    scene_.Register(c);
    c.Awake();
    // Asked after Awake, which may itself have destroyed or disabled the component or deactivated
    // this object.
    if (c.IsAlive() && c.Enabled() && ActiveInHierarchy()) {
        c.OnEnable();
    }
}

bool GameObject::SendMessage(const std::string& name, const std::string& argument) {
    std::vector<Ref<Component>> components;
    for (const auto& c : components_) {
        components.emplace_back(c.get());
    }
    bool handled = false;
    for (const Ref<Component>& c : components) {
        if (c && c->HandleMessage(name, argument)) {
            handled = true;
        }
    }
    return handled;
}

}  // namespace engine
