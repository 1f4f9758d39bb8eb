/*
 * Checks when component callbacks run, how objects are destroyed, deactivated and looked up, and
 * how frames are paced. Except in the pacing test, a test owns a HeadlessDriver, builds objects in
 * its scene and moves time on by calling Step. Recorder components append their callbacks to a
 * journal owned by the test, which is compared whole, so an extra, absent or misplaced call fails.
 * Journals are declared before the driver: locals die in reverse order, so the vector outlives the
 * components that refer to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/singleton.h"
#include "engine/platform/headless/headless_driver.h"
#include "engine/platform/headless/headless_platform.h"

namespace engine {
namespace {

// Writes every lifecycle call into a shared journal as "name.Call".
class Recorder : public Component {
  public:
    Recorder(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    int fixed_steps = 0;

  protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    // Counted rather than journaled: the number of fixed steps in a frame depends on the frame
    // time, and entries here would tie the exact journal comparisons to it.
    void FixedUpdate() override { ++fixed_steps; }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    void Note(const char* call) { journal_.push_back(name_ + "." + call); }
    // Recorders given the same vector interleave in true call order, which lets a test check order
    // across objects.
    std::vector<std::string>& journal_;
    std::string name_;
};

using Journal = std::vector<std::string>;

// Awake and OnEnable run inside AddComponent, before it returns. Start waits for Step, and each
// phase covers both components before the next phase begins, so the order is a.Start, b.Start,
// a.Update and not a.Start, a.Update.
TEST(EngineLifecycle, AwakeAndEnableOnCreationStartBeforeFirstUpdate) {
    Journal journal;
    HeadlessDriver driver;
    GameObject& a = driver.GetScene().CreateObject("a");
    a.AddComponent<Recorder>(journal, "a");
    GameObject& b = driver.GetScene().CreateObject("b");
    b.AddComponent<Recorder>(journal, "b");
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

    journal.clear();
    driver.Step();
    EXPECT_EQ(journal, (Journal{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                "b.LateUpdate"}));
    journal.clear();
    driver.Step();
    EXPECT_EQ(journal, (Journal{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// Start may look up components made after its own, as long as they exist before the frame.
class FindsLater : public Component {
  public:
    bool found = false;

  protected:
    void Start() override { found = GetScene().Find("later") != nullptr; }
};

TEST(EngineLifecycle, StartSeesEveryComponentBuiltBeforeTheFirstFrame) {
    HeadlessDriver driver;
    auto& early = driver.GetScene().CreateObject("early").AddComponent<FindsLater>();
    // Created after FindsLater was added but before Step. A Start that ran inside AddComponent
    // would find nothing here.
    driver.GetScene().CreateObject("later");
    driver.Step();
    EXPECT_TRUE(early.found);
}

TEST(EngineLifecycle, ComponentAddedDuringFrameStartsNextFrame) {
    Journal journal;
    HeadlessDriver driver;
    class Spawner : public Component {
      public:
        explicit Spawner(Journal& j) : journal(j) {}
        Journal& journal;

      protected:
        void Update() override {
            // Limits the spawner to one child; another in the second frame would add its own Awake
            // and OnEnable to the journal.
            if (!spawned) {
                spawned = true;
                GetScene().CreateObject("child").AddComponent<Recorder>(journal, "c");
            }
        }
        bool spawned = false;
    };
    driver.GetScene().CreateObject("spawner").AddComponent<Spawner>(journal);
    driver.Step();
    // The child wakes at once, even in the middle of Update, but gets no Start, Update or
    // LateUpdate in the frame that made it.
    EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable"}));
    journal.clear();
    driver.Step();
    EXPECT_EQ(journal, (Journal{"c.Start", "c.Update", "c.LateUpdate"}));
}

struct FixedCase {
    double frame_time;
    int frames;
    int expected_steps;
};

class FixedSteps : public testing::TestWithParam<FixedCase> {};

// Time that does not fill a 0.02 s step carries over to later frames. One frame of 0.05 runs 2
// steps and keeps 0.01; the second has 0.06 to spend and runs 3, for 5 in all. Three frames of
// 0.01 give only 1 step, and the fourth completes another. A 2 s frame is cut to 1/3 s, which
// holds 16 whole steps.
TEST_P(FixedSteps, AccumulateFrameTimeInFixedSteps) {
    const FixedCase c = GetParam();
    Journal journal;
    HeadlessDriver driver({100, 100}, c.frame_time);
    auto& r = driver.GetScene().CreateObject("r").AddComponent<Recorder>(journal, "r");
    driver.Step(c.frames);
    EXPECT_EQ(r.fixed_steps, c.expected_steps);
}

INSTANTIATE_TEST_SUITE_P(EngineLifecycle, FixedSteps,
                         testing::Values(FixedCase{0.02, 1, 1}, FixedCase{0.02, 50, 50},
                                         FixedCase{0.01, 3, 1}, FixedCase{0.01, 4, 2},
                                         FixedCase{0.05, 1, 2}, FixedCase{0.05, 2, 5},
                                         FixedCase{1.0 / 60, 60, 50},
                                         // A stall counts as a third of a second at most.
                                         FixedCase{2.0, 1, 16}));

TEST(EngineLifecycle, FixedStepsPerFrameReported) {
    HeadlessDriver driver({100, 100}, 0.05);
    driver.Step();
    EXPECT_EQ(driver.GetEngine().FixedStepsLastFrame(), 2);
    // The count is per frame, not a running total: the 0.01 s left from the first frame makes this
    // one 3 steps, where a total would read 5.
    driver.Step();
    EXPECT_EQ(driver.GetEngine().FixedStepsLastFrame(), 3);
}

// Destroy only marks the object, so its refs stay true until the end of the next Step. Its child
// goes with it although only the parent was passed to Destroy.
TEST(EngineLifecycle, DestroyWaitsForEndOfFrameAndRefsThenReportDestroyed) {
    Journal journal;
    HeadlessDriver driver;
    GameObject& obj = driver.GetScene().CreateObject("obj");
    Recorder& rec = obj.AddComponent<Recorder>(journal, "o");
    GameObject& child = driver.GetScene().CreateObject("child", &obj);
    Ref<GameObject> obj_ref(obj);
    Ref<GameObject> child_ref(child);
    Ref<Recorder> rec_ref(rec);
    driver.Step();
    journal.clear();

    driver.GetScene().Destroy(obj);
    EXPECT_TRUE(obj_ref);
    EXPECT_TRUE(obj.IsDestroying());
    driver.Step();
    // Marked objects skip the frame's callbacks and go at its end.
    EXPECT_EQ(journal, (Journal{"o.OnDisable", "o.OnDestroy"}));
    // From here the plain references obj, child and rec refer to destroyed objects. Only the Ref
    // handles may be asked, as they turn false and give null.
    EXPECT_FALSE(obj_ref);
    EXPECT_FALSE(child_ref);
    EXPECT_FALSE(rec_ref);
    EXPECT_EQ(rec_ref.Get(), nullptr);
    EXPECT_EQ(driver.GetScene().Find("child"), nullptr);
}

TEST(EngineLifecycle, DestroyImmediateFromOwnUpdateIsSafe) {
    HeadlessDriver driver;
    class SelfDestruct : public Component {
      protected:
        // The object goes away while its own callback is still on the stack, so nothing of this
        // component may be touched after the call.
        void Update() override { GetScene().DestroyImmediate(GetGameObject()); }
    };
    GameObject& obj = driver.GetScene().CreateObject("obj");
    obj.AddComponent<SelfDestruct>();
    Ref<GameObject> ref(obj);
    driver.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(driver.GetScene().ObjectCount(), 0u);
    // Runs a frame over the now empty scene, where a leftover entry for the destroyed component
    // would still be called.
    driver.Step();
}

// Switching the parent off reaches the child's component, and the frame spent inactive leaves no
// entry between OnDisable and OnEnable. Start is absent after reactivation because it already ran
// in the first Step.
TEST(EngineLifecycle, DeactivationDisablesSubtreeAndReactivationEnables) {
    Journal journal;
    HeadlessDriver driver;
    GameObject& parent = driver.GetScene().CreateObject("p");
    GameObject& child = driver.GetScene().CreateObject("c", &parent);
    child.AddComponent<Recorder>(journal, "c");
    driver.Step();
    journal.clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    driver.Step();
    parent.SetActive(true);
    driver.Step();
    EXPECT_EQ(journal, (Journal{"c.OnDisable", "c.OnEnable", "c.Update", "c.LateUpdate"}));
}

TEST(EngineLifecycle, ApplicationQuitReachesEveryComponentOnce) {
    Journal journal;
    HeadlessDriver driver;
    driver.GetScene().CreateObject("a").AddComponent<Recorder>(journal, "a");
    driver.Step();
    journal.clear();
    driver.GetEngine().Quit();
    // The repeated call must add no second OnApplicationQuit to the journal.
    driver.GetEngine().Quit();
    EXPECT_EQ(journal, (Journal{"a.OnApplicationQuit"}));
    EXPECT_FALSE(driver.GetEngine().Running());
}

TEST(EngineLifecycle, QuitEventQuits) {
    HeadlessDriver driver;
    InputEvent quit;
    quit.kind = InputEvent::Kind::Quit;
    // The event is only queued here; the engine acts on it when the next Step polls the platform.
    driver.GetPlatform().Push(quit);
    driver.Step();
    EXPECT_FALSE(driver.GetEngine().Running());
}

// A display refreshing every `interval` seconds of a clock the test runs: frame n takes
// costs[n] of it, and a sleep moves it on to the time asked for.
class PacedPlatform : public HeadlessPlatform {
  public:
    double interval = 0.02;
    std::vector<double> costs;
    std::vector<double> starts;
    int sleeps = 0;

    void PollEvents(std::vector<InputEvent>& out) override {
        // Taken before the push, so it is the zero-based number of the frame now starting and
        // matches its entry in costs.
        const size_t n = starts.size();
        starts.push_back(Now());
        Advance(n < costs.size() ? costs[n] : 0.001);
        // Quits in the frame after the last listed cost, so a run with N costs records N + 1
        // starts and Run returns.
        if (starts.size() > costs.size()) {
            InputEvent quit;
            quit.kind = InputEvent::Kind::Quit;
            out.push_back(quit);
        }
    }
    double FrameInterval() const override { return interval; }
    void SleepUntil(double time) override {
        ++sleeps;
        // The clamp keeps the clock from running backwards when the requested time has already
        // passed.
        Advance(std::max(0.0, time - Now()));
    }
};

// In the late case, frame 1 starts at 0.02 and costs 0.07, ending at 0.09 when the next was due at
// 0.04. That is more than one interval late, so frame 2 starts at 0.09 and the following ones at
// 0.11 and 0.13. In the slightly late case frame 0 ends at 0.025, only 0.005 past its due time, so
// the old count holds and frame 2 still starts at 0.04.
TEST(EngineLifecycle, RunSleepsToTheNextFrameTimeAndStartsAgainAfterALateFrame) {
    const struct {
        const char* what;
        double interval;
        std::vector<double> costs;
        std::vector<double> starts;
        int sleeps;
    } cases[] = {
        {"quick frames, one per interval", 0.02, {0.005, 0.001, 0.015}, {0, 0.02, 0.04, 0.06}, 3},
        // Late by more than a frame: no burst to catch up, the count starts again from it.
        {"a late frame", 0.02, {0.001, 0.07, 0.001, 0.001}, {0, 0.02, 0.09, 0.11, 0.13}, 3},
        // Late by less than a frame: the next one comes at once, on the old count.
        {"a slightly late frame", 0.02, {0.025, 0.001}, {0, 0.025, 0.04}, 1},
        {"no pacing", 0, {0.001, 0.001}, {0, 0.001, 0.002}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PacedPlatform platform;
        platform.interval = c.interval;
        platform.costs = c.costs;
        Engine engine(platform);
        engine.Run();
        // Stops here on a mismatch, since the loop below indexes both vectors by the expected
        // size.
        ASSERT_EQ(platform.starts.size(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_NEAR(platform.starts[i], c.starts[i], 1e-9) << "frame " << i;
        }
        EXPECT_EQ(platform.sleeps, c.sleeps);
    }
}

class Manager : public Singleton<Manager> {
  public:
    int awakes = 0;

  protected:
    void Awake() override {
        // Only the component that wins the claim goes on with its setup; a later duplicate gets
        // false and leaves the instance as it was.
        if (ClaimInstance()) {
            ++awakes;
        }
    }
};

TEST(EngineLifecycle, SecondSingletonDestroysItsOwnObject) {
    HeadlessDriver driver;
    Manager& first = driver.GetScene().CreateObject("first").AddComponent<Manager>();
    GameObject& second_obj = driver.GetScene().CreateObject("second");
    second_obj.AddComponent<Manager>();
    Ref<GameObject> second(second_obj);
    EXPECT_EQ(Manager::instance.Get(), &first);
    driver.Step();
    // The duplicate's whole object is gone after one frame, not just its Manager component.
    EXPECT_FALSE(second);
    EXPECT_EQ(Manager::instance.Get(), &first);

    driver.GetScene().DestroyImmediate(first.GetGameObject());
    EXPECT_FALSE(Manager::instance);
}

TEST(EngineLifecycle, FindByNameSkipsInactiveAndTransformFindsPaths) {
    HeadlessDriver driver;
    Scene& scene = driver.GetScene();
    GameObject& panel = scene.CreateObject("Panel");
    GameObject& text = scene.CreateObject("Text", &panel);
    GameObject& hidden = scene.CreateObject("Hidden");
    hidden.SetActive(false);
    // Scene lookup reaches nested objects by bare name, while the Transform lookups below follow a
    // slash-separated path from the panel down.
    EXPECT_EQ(scene.Find("Text"), &text);
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    EXPECT_EQ(panel.GetTransform().Find("Text"), &text.GetTransform());
    scene.CreateObject("Deep", &text);
    EXPECT_NE(panel.GetTransform().Find("Text/Deep"), nullptr);
    EXPECT_EQ(panel.GetTransform().Find("Text/Nope"), nullptr);
}

TEST(EngineLifecycle, TemplatesBuildTreesUnderAParent) {
    HeadlessDriver driver;
    Resources& resources = driver.GetEngine().GetResources();
    // The return type must be spelled out: a deduced one would drop the reference and return a
    // GameObject by value.
    resources.RegisterTemplate("pieces/King", [](Scene& scene) -> GameObject& {
        GameObject& root = scene.CreateObject("King");
        scene.CreateObject("Body", &root).GetTransform().SetLocalPosition({0.5f, 0.5f, 0});
        return root;
    });
    TemplateRef tmpl = resources.LoadTemplate("pieces/King");
    ASSERT_TRUE(tmpl);
    GameObject& board = driver.GetScene().CreateObject("Pieces");
    board.GetTransform().SetPosition({10, 0, 0});
    // The position given is in world space even with a parent. With the board at x = 10, world
    // (12, 3, 0) becomes local (2, 3, 0), and the Body's offset of 0.5 puts it at (12.5, 3.5, 0).
    GameObject& king = driver.GetScene().Instantiate(*tmpl, {12, 3, 0}, &board);
    EXPECT_EQ(king.GetTransform().Parent(), &board.GetTransform());
    EXPECT_EQ(king.GetTransform().LocalPosition(), Vec3(2, 3, 0));
    EXPECT_EQ(king.GetTransform().GetChild(0)->Position(), Vec3(12.5f, 3.5f, 0));
    EXPECT_FALSE(resources.LoadTemplate("pieces/Nope"));
}

}  // namespace
}  // namespace engine
