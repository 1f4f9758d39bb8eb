#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class Engine;
class Label;
class Toggle;
class Dropdown;

// A small scene that uses every piece of the engine headless: a camera over a 5x5 grid of
// tiles with colliders, a selectable marker that an animation lifts, dust particles, a light,
// a sound, a routine and a repeating timer, and a canvas with a label, a button, a toggle and
// a drop-down. `ExampleDirector` keeps score of what happened so a test can check it.
class ExampleDirector : public Component {
  public:
    std::vector<std::string> events;
    int ticks = 0;
    Ref<Label> status;
    Ref<Toggle> sound_toggle;
    Ref<Dropdown> size_choice;

    // A press on the world picks the tile under it.
    void Update() override;

  protected:
    void Start() override;
};

// Builds the scene into `engine`'s scene and returns its director.
ExampleDirector& BuildExampleScene(Engine& engine);

}  // namespace engine
