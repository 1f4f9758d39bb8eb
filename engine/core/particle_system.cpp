/*
 * Runs a particle emitter: each Update ages and moves the live particles, drops the expired ones,
 * then emits for the stretch of time just passed. Play restarts the cycle, and Stop ends emission
 * while live particles may run out. While enabled, the component is listed among the scene's
 * renderables, and CollectDrawItems turns each particle into one square.
 */
#include "engine/core/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/sorting_layers.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Linear blend of each channel: from 1 to 0 with t = 0.25 gives 0.75. The caller keeps t within 0
// and 1.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
}  // namespace

void ParticleSystem::Awake() {
    random_.Seed(seed != 0 ? seed : Random::Shared().Range(1, 0x7FFFFFFF));
}

void ParticleSystem::OnEnable() {
    GetScene().Renderables().Add(this);
}

void ParticleSystem::OnDisable() {
    GetScene().Renderables().Remove(this);
}

void ParticleSystem::Start() {
    if (seed != 0) {
        random_.Seed(seed);  // set after Awake by the scene code
    }
    // A Play made before Start is left running; calling it again would fire the bursts at time 0
    // twice.
    if (play_on_awake && !emitting_) {
        Play();
    }
}

void ParticleSystem::Play() {
    emitting_ = true;
    emit_time_ = 0;
    rate_carry_ = 0;
    // Bursts at time 0 come out at once, in the frame Play is called.
    EmitOverTime(-1, 0);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) {
        particles_.clear();
    }
}

void ParticleSystem::Emit(int count) {
    const Vec2 origin = GetTransform().Position().xy();
    // Particles beyond max_particles are dropped, not put off until there is room.
    for (int i = 0; i < count && ParticleCount() < max_particles; ++i) {
        // The spread is centred on the direction: 90 degrees with a spread of 60 gives angles from
        // 60 to 120.
        const float angle = (direction_degrees + random_.Range(-0.5f, 0.5f) * spread_degrees) *
                            3.14159265f / 180.0f;
        const float speed = random_.Range(speed_min, speed_max);
        Particle p;
        p.position = origin;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // The floor keeps the lifetime above zero, as drawing divides the age by it.
        p.lifetime = std::max(0.001f, random_.Range(lifetime_min, lifetime_max));
        particles_.push_back(p);
    }
}

void ParticleSystem::EmitOverTime(float from, float to) {
    for (const Burst& b : bursts) {
        // The start is excluded and the end included, so a burst on the border of two frames fires
        // once. A start of -1 lets in bursts at time 0.
        if (b.time > from && b.time <= to) {
            Emit(b.count);
        }
    }
    if (from >= 0 && rate_over_time > 0) {
        rate_carry_ += (to - from) * rate_over_time;
        const int whole = static_cast<int>(rate_carry_);
        // The fraction is carried over so that low rates are not lost: 10 per second with steps of
        // 0.25 s owes 2.5, emits 2 and keeps 0.5, then emits 3 on the next step.
        rate_carry_ -= static_cast<float>(whole);
        Emit(whole);
    }
}

void ParticleSystem::Update() {
    Simulate(Time::Delta());
}

void ParticleSystem::Simulate(float dt) {
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so this step's gravity already acts on this step's
        // move.
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Comes after the movement above, so particles already out finish their lives once emission
    // has ended.
    if (!emitting_) {
        return;
    }
    float from = emit_time_;
    float to = emit_time_ + dt;
    // One long step may cross several cycles. With duration 1, a step from 0.9 to 1.2 finishes the
    // cycle at 1 and goes on to 0.2. The duration test keeps the loop from running forever at 0.
    while (looping && duration > 0 && to > duration) {
        EmitOverTime(from, duration);
        to -= duration;
        from = -1;  // the next cycle's bursts at 0 too
    }
    EmitOverTime(from, std::min(to, duration));
    emit_time_ = to;
    if (!looping && emit_time_ >= duration) {
        emitting_ = false;
    }
}

void ParticleSystem::CollectDrawItems(std::vector<SortedDrawItem>& out,
                                      const SortingLayers& layers) const {
    if (particles_.empty()) {
        return;
    }
    const int layer = layer_index_.Get(layers, sorting_layer);
    const float depth = GetTransform().Position().z;
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        // Half the side, since the corners are laid out around the particle's centre; sizes 0.2 to
        // 0.4 at t = 0.5 give 0.15.
        const float half = (start_size + (end_size - start_size) * t) * 0.5f;
        SortedDrawItem& s = out.emplace_back();
        s.layer = layer;
        s.order = sorting_order;
        s.depth = depth;
        s.center = p.position;
        if (sprite) {
            s.item.texture = sprite->texture;
            s.item.src = sprite->region;
        }
        s.item.corners[0] = p.position + Vec2{-half, -half};
        s.item.corners[1] = p.position + Vec2{half, -half};
        s.item.corners[2] = p.position + Vec2{half, half};
        s.item.corners[3] = p.position + Vec2{-half, half};
        s.item.color = Mix(start_color, end_color, t);
    }
}

}  // namespace engine
