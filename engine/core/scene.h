#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/sorting_layers.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/gfx/color.h"

namespace engine {

class BoxCollider2D;
class Camera;
class Light;
class OverlayLayer;
class Renderable;

// All scene objects and their components, the routines they started, and the registries the
// frame loop draws and queries from. The Engine drives its phases; game code creates, finds
// and destroys objects here.
//
// Destroy() waits for the end of the frame; DestroyImmediate() runs OnDisable/OnDestroy and
// turns every Ref null at once, but keeps the memory until the end of the frame so an object
// may destroy itself from its own Update.
class Scene {
  public:
    explicit Scene(const Clock& clock);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Builds a template's object tree under `parent`, keeping the template's local layout.
    GameObject& Instantiate(const Template& tmpl, GameObject* parent = nullptr);
    GameObject& Instantiate(const Template& tmpl, Vec3 position, GameObject* parent = nullptr);

    // The first active object with this name, in creation order.
    GameObject* Find(std::string_view name) const;
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return objects_.size(); }
    template <class T>
    T* FindComponent() const;

    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);
    void DestroyImmediate(Component& component);
    void DestroyAll();

    // Light that reaches every sprite; with white and no Light components sprites are unlit.
    Color ambient_light = Color::White();

    RoutineScheduler& Routines() { return routines_; }
    // Game time of the current frame.
    double Now() const { return clock_.time; }
    SortingLayers& Layers() { return sorting_layers_; }
    const SortingLayers& Layers() const { return sorting_layers_; }

    Registry<Camera>& Cameras() { return cameras_; }
    Registry<Renderable>& Renderables() { return renderables_; }
    Registry<Light>& Lights() { return lights_; }
    Registry<BoxCollider2D>& Colliders() { return colliders_; }
    Registry<OverlayLayer>& Overlays() { return overlays_; }

    // Frame phases, in the order the Engine calls them.
    void StartPending();
    void FixedUpdate();
    void Update();
    void LateUpdate();
    void ApplicationQuit();
    // Carries out the end-of-frame destroys and frees what was destroyed this frame.
    void EndFrame();

  private:
    friend class GameObject;

    void Register(Component& component);
    void Unregister(Component& component);
    template <class Fn>
    void ForEachRunnable(Fn fn);
    void Dispose(Component& component, bool was_enabled_and_active);
    std::unique_ptr<GameObject> TakeObject(GameObject& object);

    const Clock& clock_;
    RoutineScheduler routines_;
    SortingLayers sorting_layers_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    // Every live component in creation order; a destroyed one leaves a null until EndFrame.
    std::vector<Component*> components_;
    // The components not started yet, in creation order, nulls as in components_; started
    // ones leave at the end of StartPending.
    std::vector<Component*> unstarted_;
    std::vector<Ref<GameObject>> pending_objects_;
    std::vector<Ref<Component>> pending_components_;
    std::vector<std::unique_ptr<GameObject>> dead_objects_;
    std::vector<std::unique_ptr<Component>> dead_components_;

    Registry<Camera> cameras_;
    Registry<Renderable> renderables_;
    Registry<Light> lights_;
    Registry<BoxCollider2D> colliders_;
    Registry<OverlayLayer> overlays_;
};

template <class T>
T* Scene::FindComponent() const {
    for (Component* c : components_) {
        if (auto* found = dynamic_cast<T*>(c);
            found != nullptr && found->GetGameObject().ActiveInHierarchy()) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace engine
