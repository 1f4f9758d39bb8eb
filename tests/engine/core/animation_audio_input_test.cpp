/*
 * Drives the engine's animator, audio sources and input through a headless driver, with no window
 * or sound device. Each test builds a small scene, feeds in triggers, sounds or pointer events,
 * steps frames by hand and then reads the state. The animator tests use a fixed step of 0.1 s, so
 * the expected values can be worked out from the number of steps. Input is queued on the platform
 * first and seen by the scene in the next step, so the order of the two matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/animator.h"
#include "engine/core/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/sprite_renderer.h"
#include "engine/platform/headless/headless_driver.h"

namespace engine {
namespace {

// Builds a half-second clip that lifts the child "Body" by 0.4 and fades the object itself from
// opaque to clear, plus a looping Idle to fall back on. Idle has no tracks, so it leaves alone
// whatever Pickup has set.
std::shared_ptr<AnimatorController> PickupController() {
    auto pickup = std::make_shared<AnimationClip>();
    pickup->name = "Pickup";
    pickup->length = 0.5f;
    AnimationTrack lift;
    lift.path = "Body";
    lift.property = AnimationTrack::Property::Position;
    lift.keys = {AnimationKey::Vector(0, {0, 0, 0}), AnimationKey::Vector(0.5f, {0, 0.4f, 0})};
    AnimationTrack fade;
    // No path is set on this track, so it acts on the object that holds the Animator and not on a
    // child.
    fade.property = AnimationTrack::Property::Color;
    fade.keys = {AnimationKey::Tint(0, Color::White()), AnimationKey::Tint(0.5f, {1, 1, 1, 0})};
    pickup->tracks = {lift, fade};
    // The event lies between the second and the third step of 0.1 s, so a test can look just
    // before and just after it.
    pickup->events = {{0.25f, "Alerts", "finished"}};
    auto idle = std::make_shared<AnimationClip>();
    idle->name = "Idle";
    idle->loop = true;
    auto controller = std::make_shared<AnimatorController>();
    controller->AddClip(pickup);
    controller->AddClip(idle);
    controller->triggers["Pickup"] = "Pickup";
    controller->default_clip = "Idle";
    return controller;
}

// Collects the messages sent to "Alerts" in the order they come, so a test can see both whether
// and how often an event fired.
class AlertRelay : public Component {
  public:
    std::vector<std::string> messages;

  protected:
    void Awake() override {
        AddMessageHandler("Alerts", [this](const std::string& m) { messages.push_back(m); });
    }
};

TEST(EngineAnimator, TriggerPlaysItsClipFiresEventsAndReturnsToDefault) {
    HeadlessDriver driver({100, 100}, 0.1);
    GameObject& piece = driver.GetScene().CreateObject("piece");
    GameObject& body = driver.GetScene().CreateObject("Body", &piece);
    SpriteRenderer& renderer = piece.AddComponent<SpriteRenderer>();
    AlertRelay& relay = piece.AddComponent<AlertRelay>();
    Animator& animator = piece.AddComponent<Animator>();
    animator.controller = PickupController();
    // The first step is run before any trigger, to show that the default clip plays by itself.
    driver.Step();
    EXPECT_EQ(animator.CurrentClip(), "Idle");

    animator.SetTrigger("Pickup");
    driver.Step(2);
    // After 0.2 s of 0.5 s the clip is 40% through: 0.4 * 0.4 = 0.16 of the lift, and an alpha of
    // 1 - 0.4 = 0.6.
    EXPECT_NEAR(body.GetTransform().LocalPosition().y, 0.16f, 1e-4);
    EXPECT_NEAR(renderer.color.a, 0.6f, 1e-4);
    EXPECT_TRUE(relay.messages.empty());
    // The third step goes from 0.2 to 0.3 s and so passes the event at 0.25 s.
    driver.Step();
    EXPECT_EQ(relay.messages, std::vector<std::string>{"finished"});
    driver.Step(2);
    // Five steps reach the end at 0.5 s. The body stays at its last key although Idle is now the
    // current clip.
    EXPECT_NEAR(body.GetTransform().LocalPosition().y, 0.4f, 1e-4);
    EXPECT_EQ(animator.CurrentClip(), "Idle");
    // Still one message: finishing the clip does not fire the event again.
    EXPECT_EQ(relay.messages.size(), 1u);
}

TEST(EngineAnimator, UnknownTriggerIsLoggedAndDisabledAnimatorHolds) {
    HeadlessDriver driver({100, 100}, 0.1);
    // The capture is set up before the trigger, so the line that it logs is caught.
    LogCapture log;
    GameObject& piece = driver.GetScene().CreateObject("piece");
    GameObject& body = driver.GetScene().CreateObject("Body", &piece);
    Animator& animator = piece.AddComponent<Animator>();
    animator.controller = PickupController();
    animator.SetTrigger("Dance");
    EXPECT_TRUE(log.Contains("Dance"));
    // A known trigger still works after the unknown one.
    animator.SetTrigger("Pickup");
    driver.Step();
    animator.SetEnabled(false);
    // One step in, the body is on its way up. Five more steps would take the clip to its end, so
    // an unchanged height shows that the animator has stopped.
    const float held = body.GetTransform().LocalPosition().y;
    driver.Step(5);
    EXPECT_EQ(body.GetTransform().LocalPosition().y, held);
}

TEST(EngineAnimator, EventWithoutHandlerIsLogged) {
    HeadlessDriver driver({100, 100}, 0.1);
    LogCapture log;
    GameObject& dice = driver.GetScene().CreateObject("dice");
    Animator& animator = dice.AddComponent<Animator>();
    animator.controller = PickupController();
    animator.SetTrigger("Pickup");
    // Three steps pass the event at 0.25 s, and no component here handles "Alerts". The log has to
    // name the missing handler.
    driver.Step(3);
    EXPECT_TRUE(log.Contains("Alerts"));
}

TEST(EngineAudio, SourcesPlayIntoTheMixerGroupAndStop) {
    HeadlessDriver driver;
    AudioMixer& mixer = driver.GetPlatform().Mixer();
    mixer.AddGroup("SFX", "SFXVol");
    GameObject& obj = driver.GetScene().CreateObject("sfx");
    AudioSource& source = obj.AddComponent<AudioSource>();
    source.group = "SFX";
    // 4800 samples at 48000 a second last 0.1 s, so both sounds are still playing when 0.01 s is
    // mixed below.
    source.clip = AudioClip::FromSamples("tone", std::vector<float>(4800, 0.5f), 1, 48000);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.PlayOneShot(source.clip, 0.5f);
    // The one-shot plays beside the clip already started and does not replace it.
    EXPECT_EQ(mixer.PlayingCount(), 2u);
    std::vector<float> out = driver.GetPlatform().MixFor(0.01);
    // 0.5 at full volume plus 0.5 at half volume, both channels.
    EXPECT_NEAR(out[0], 0.75f, 1e-3);
    EXPECT_NEAR(out[1], 0.75f, 1e-3);
    // Stop ends the one-shot as well as the main sound, hence the count of 0.
    source.Stop();
    EXPECT_EQ(mixer.PlayingCount(), 0u);

    // A looping sound never ends by itself, so only the destruction of its object can bring the
    // count back to 0.
    source.loop = true;
    source.Play();
    driver.GetScene().DestroyImmediate(obj);
    EXPECT_EQ(mixer.PlayingCount(), 0u);
}

TEST(EngineInput, PrimaryPointerDownHeldUpAndPosition) {
    HeadlessDriver driver;
    struct Frame {
        bool down, held, up;
    };
    // Gets one entry for each Update, so the index is the frame: press, move, release, and a frame
    // with nothing.
    std::vector<Frame> seen;
    class Probe : public Component {
      public:
        explicit Probe(std::vector<Frame>& s) : seen(s) {}
        std::vector<Frame>& seen;

      protected:
        void Update() override {
            seen.push_back({Input::PointerDown(), Input::PointerHeld(), Input::PointerUp()});
        }
    };
    driver.GetScene().CreateObject("p").AddComponent<Probe>(seen);
    driver.Press({10, 20});
    EXPECT_EQ(Input::PointerPosition(), Vec2(10, 20));
    driver.GetPlatform().PointerMove({15, 25});
    driver.Step();
    driver.Release({15, 25});
    driver.Step();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].down && seen[0].held && !seen[0].up);
    EXPECT_TRUE(!seen[1].down && seen[1].held && !seen[1].up);
    // In the frame of the release the pointer is up and no longer held.
    EXPECT_TRUE(!seen[2].down && !seen[2].held && seen[2].up);
    EXPECT_TRUE(!seen[3].down && !seen[3].held && !seen[3].up);
}

TEST(EngineInput, TouchesReportPhaseAndMovementThisFrame) {
    HeadlessDriver driver;
    HeadlessPlatform& platform = driver.GetPlatform();
    // Two fingers with the ids 1 and 2; the last argument marks them as touches.
    platform.PointerDown({100, 100}, 1, true);
    platform.PointerDown({300, 100}, 2, true);
    driver.Step();
    std::vector<Touch> touches = Input::Touches();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Began);
    // Two moves of one finger within a frame add up: from 100 by way of 90 to 80 gives a delta of
    // -20.
    platform.PointerMove({90, 100}, 1, true);
    platform.PointerMove({80, 100}, 1, true);
    driver.Step();
    touches = Input::Touches();
    EXPECT_EQ(touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(touches[0].delta, Vec2(-20, 0));
    EXPECT_EQ(touches[1].phase, TouchPhase::Stationary);
    // The first finger is the primary pointer.
    EXPECT_EQ(Input::PointerPosition(), Vec2(80, 100));
    platform.PointerUp({80, 100}, 1, true);
    driver.Step();
    // A lifted finger stays in the list for one frame, so its end can be seen, and is gone in the
    // next.
    EXPECT_EQ(Input::Touches()[0].phase, TouchPhase::Ended);
    driver.Step();
    EXPECT_EQ(Input::TouchCount(), 1);
    // With the first finger gone, the second becomes the primary pointer.
    EXPECT_EQ(Input::PointerPosition(), Vec2(300, 100));
}

TEST(EngineInput, WheelKeysAndTextLastOneFrame) {
    HeadlessDriver driver;
    // Two turns of the wheel before one step are summed: 1.5 + 0.5 = 2.
    driver.GetPlatform().Wheel(1.5f);
    driver.GetPlatform().Wheel(0.5f);
    driver.GetPlatform().Key('i');
    driver.GetPlatform().Type("ab");
    driver.Step();
    EXPECT_EQ(Input::WheelDelta(), 2.0f);
    EXPECT_TRUE(Input::KeyDown('i'));
    EXPECT_FALSE(Input::KeyDown('j'));
    EXPECT_EQ(Input::Text(), "ab");
    // A step with no new input clears the wheel, the keys and the text.
    driver.Step();
    EXPECT_EQ(Input::WheelDelta(), 0.0f);
    EXPECT_FALSE(Input::KeyDown('i'));
    EXPECT_EQ(Input::Text(), "");
}

TEST(EngineInput, CtrlIsToldWithTheKeyItWasHeldFor) {
    HeadlessDriver driver;
    // Both keys arrive in the same frame, only one of them with Ctrl. A single Ctrl flag for the
    // whole frame would wrongly count for 'y' too.
    driver.GetPlatform().Key('z', true);
    driver.GetPlatform().Key('y');
    driver.Step();
    EXPECT_TRUE(Input::KeyDown('z'));
    EXPECT_TRUE(Input::KeyDownWithCtrl('z'));
    EXPECT_TRUE(Input::KeyDown('y'));
    EXPECT_FALSE(Input::KeyDownWithCtrl('y'));
    driver.Step();
    EXPECT_FALSE(Input::KeyDownWithCtrl('z'));
}

}  // namespace
}  // namespace engine
