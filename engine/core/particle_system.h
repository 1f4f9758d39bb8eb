#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/renderable.h"
#include "engine/core/sorting_layers.h"
#include "engine/gfx/color.h"
#include "engine/gfx/sprite.h"

namespace engine {

// Emits small sprites (or solid squares without a sprite) from its object's position: a
// continuous rate plus timed bursts over `duration` (repeating when looping). Each particle
// lives a random lifetime, moves at a random speed in a direction within `spread_degrees`
// around `direction_degrees`, falls with `gravity`, and fades from start to end colour and
// size. Particles live in world space: moving the emitter leaves them behind.
class ParticleSystem : public Component, public Renderable {
  public:
    struct Burst {
        float time = 0;
        int count = 10;
    };

    std::shared_ptr<Sprite> sprite;
    float duration = 1;
    bool looping = false;
    bool play_on_awake = true;
    float rate_over_time = 0;  // particles per second
    std::vector<Burst> bursts{Burst{}};
    float lifetime_min = 0.5f, lifetime_max = 1;
    float speed_min = 1, speed_max = 2;
    float direction_degrees = 90;  // 90 = up
    float spread_degrees = 360;
    float gravity = 0;  // world units / s^2, pulling down
    float start_size = 0.1f, end_size = 0.1f;
    Color start_color = Color::White();
    Color end_color = Color::Clear();
    int max_particles = 500;
    std::string sorting_layer = "Default";
    int sorting_order = 0;
    int32_t seed = 0;  // 0: a seed drawn from the shared generator

    void Play();
    // Stops emitting; with `clear` the live particles vanish too.
    void Stop(bool clear = false);
    // Emitting, or particles still alive.
    bool IsPlaying() const { return emitting_ || !particles_.empty(); }
    bool IsEmitting() const { return emitting_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    void Emit(int count);

    void CollectDrawItems(std::vector<SortedDrawItem>& out,
                          const SortingLayers& layers) const override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

  private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0;
        float lifetime = 1;
    };

    void Simulate(float dt);
    void EmitOverTime(float from, float to);

    Random random_;
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float emit_time_ = 0;   // seconds into the current cycle
    float rate_carry_ = 0;  // fractional particles owed by the rate
    SortingLayerIndex layer_index_;
};

}  // namespace engine
