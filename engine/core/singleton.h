#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace engine {

// Base of a component reached through a static `instance`. Call ClaimInstance() from Awake:
// the first component becomes `instance`; a later one destroys its own scene object (at the
// end of the frame) and gets false. `instance` turns null by itself when its owner is destroyed.
//
//   class GameManager : public engine::Singleton<GameManager> {
//       void Awake() override { if (!ClaimInstance()) return; ... }
//   };
template <class T>
class Singleton : public Component {
  public:
    static inline Ref<T> instance;

  protected:
    bool ClaimInstance() {
        if (instance && instance.Get() != static_cast<T*>(this)) {
            GetScene().Destroy(GetGameObject());
            return false;
        }
        instance = Ref<T>(static_cast<T*>(this));
        return true;
    }
};

}  // namespace engine
