/*
 * Checks when coroutine routines resume, and what ends them. StartRoutine runs a body at once up
 * to its first co_await; after that the frames run by Step resume it at the phase or time it
 * awaits. Routines belong to the component that started them, so stopping, deactivating or
 * destroying that owner must keep them from resuming. Results go into locals declared before the
 * driver, which therefore outlive a routine still suspended when the driver is torn down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/headless/headless_driver.h"

namespace engine {
namespace {

// A component that runs whatever routine the test gives it.
class Host : public Component {
  protected:
    void LateUpdate() override { late_frames.push_back(Time::FrameCount()); }

  public:
    std::vector<uint64_t> late_frames;
};

// The coroutine keeps its own copy of seconds but only a reference to marks, so the vector must
// outlive the routine.
Routine WaitThenMark(double seconds, std::vector<double>& marks) {
    co_await Wait(seconds);
    marks.push_back(Time::Seconds());
}

struct WaitCase {
    double frame_time;
    double wait;
    int expected_frame;  // the frame (1-based, counted from the start) that resumes
};

class RoutineWaits : public testing::TestWithParam<WaitCase> {};

// With 0.3 s frames the routine starts at 0.3 and is due at 1.3. Frames 2 to 4 reach 0.6, 0.9 and
// 1.2, so it resumes in frame 5, at 1.5.
TEST_P(RoutineWaits, ResumeInTheFirstFrameAtOrPastTheWait) {
    const WaitCase c = GetParam();
    std::vector<double> marks;
    HeadlessDriver driver({100, 100}, c.frame_time);
    Host& host = driver.GetScene().CreateObject("host").AddComponent<Host>();
    driver.Step();  // time = one frame
    host.StartRoutine(WaitThenMark(c.wait, marks));
    int frame = 1;
    // The cap turns a routine that never resumes into a failed comparison instead of an endless
    // loop.
    while (marks.empty() && frame < 1000) {
        driver.Step();
        ++frame;
    }
    EXPECT_EQ(frame, c.expected_frame);
}

INSTANTIATE_TEST_SUITE_P(EngineRoutines, RoutineWaits,
                         testing::Values(WaitCase{0.1, 1.0, 11}, WaitCase{0.02, 1.0, 51},
                                         WaitCase{0.3, 1.0, 5}, WaitCase{1.0 / 60, 0.25, 16},
                                         // A zero wait still waits for the next frame.
                                         WaitCase{0.1, 0.0, 2}));

TEST(EngineRoutines, NextFrameAndEndOfFrameResumeAtTheirPhases) {
    std::vector<std::string> log;
    HeadlessDriver driver;
    class Phases : public Component {
      public:
        explicit Phases(std::vector<std::string>& l) : log(l) {}
        std::vector<std::string>& log;

      protected:
        void Update() override { log.push_back("Update" + std::to_string(Time::FrameCount())); }
        void LateUpdate() override { log.push_back("Late" + std::to_string(Time::FrameCount())); }
    };
    Phases& p = driver.GetScene().CreateObject("p").AddComponent<Phases>(log);
    // The log comes in as a parameter because captures live in the lambda object, not in the
    // coroutine's own state.
    auto body = [](std::vector<std::string>& l) -> Routine {
        l.push_back("begin" + std::to_string(Time::FrameCount()));
        co_await NextFrame();
        l.push_back("next" + std::to_string(Time::FrameCount()));
        co_await EndOfFrame();
        l.push_back("eof" + std::to_string(Time::FrameCount()));
        co_await EndOfFrame();
        l.push_back("eof" + std::to_string(Time::FrameCount()));
    };
    driver.Step();
    p.StartRoutine(body(log));
    driver.Step(2);
    // NextFrame resumes after Update and before LateUpdate, EndOfFrame after LateUpdate. An
    // EndOfFrame awaited at the end of frame 2 waits for the end of frame 3 rather than firing
    // again in the same one.
    EXPECT_EQ(log, (std::vector<std::string>{"Update1", "Late1", "begin1", "Update2", "next2",
                                             "Late2", "eof2", "Update3", "Late3", "eof3"}));
}

TEST(EngineRoutines, RoutinesEndWithTheirOwnerAndWhenStopped) {
    int steps = 0;
    HeadlessDriver driver({100, 100}, 0.1);
    auto counter = [](int& n) -> Routine {
        for (;;) {
            // Counts before the first wait, so StartRoutine alone adds 1 and three frames bring it
            // to 4.
            ++n;
            co_await NextFrame();
        }
    };
    GameObject& obj = driver.GetScene().CreateObject("owner");
    Host& host = obj.AddComponent<Host>();
    const RoutineId id = host.StartRoutine(counter(steps));
    driver.Step(3);
    EXPECT_EQ(steps, 4);
    host.StopRoutine(id);
    driver.Step(3);
    EXPECT_EQ(steps, 4);

    host.StartRoutine(counter(steps));
    EXPECT_EQ(driver.GetScene().Routines().Count(), 1u);
    // The restart has made it 5. Destroy takes effect at the end of the next frame, so the routine
    // resumes once more and reaches 6.
    driver.GetScene().Destroy(obj);
    driver.Step(3);
    EXPECT_EQ(steps, 6);  // ran in the frame of Destroy, then went with the object
    EXPECT_EQ(driver.GetScene().Routines().Count(), 0u);
}

TEST(EngineRoutines, DeactivatingTheOwnerStopsItsRoutines) {
    int steps = 0;
    HeadlessDriver driver;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            // Waits before counting, so starting adds nothing and two frames give exactly 2.
            co_await NextFrame();
            ++n;
        }
    };
    GameObject& obj = driver.GetScene().CreateObject("owner");
    obj.AddComponent<Host>().StartRoutine(counter(steps));
    driver.Step(2);
    obj.SetActive(false);
    driver.Step(2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(driver.GetScene().Routines().Count(), 0u);
}

TEST(EngineRoutines, RoutineCanStopItselfAndDestroyItsOwner) {
    HeadlessDriver driver;
    GameObject& obj = driver.GetScene().CreateObject("owner");
    Host& host = obj.AddComponent<Host>();
    Ref<GameObject> ref(obj);
    auto suicide = [](Host& h) -> Routine {
        co_await NextFrame();
        h.GetScene().DestroyImmediate(h.GetGameObject());
        // The routine is suspended here for good. It must not use h after the destroy call, as the
        // host has gone with its object.
        co_await NextFrame();
        ADD_FAILURE() << "resumed after its owner was destroyed";
    };
    host.StartRoutine(suicide(host));
    driver.Step(3);
    EXPECT_FALSE(ref);
}

TEST(EngineRoutines, AwaitingARoutineRunsItInside) {
    std::vector<std::string> log;
    HeadlessDriver driver({100, 100}, 0.25);
    auto inner = [](std::vector<std::string>& l) -> Routine {
        l.push_back("inner start");
        co_await Wait(1.0);
        l.push_back("inner end");
    };
    // The captured inner belongs to this lambda object, so outer has to stay alive until the
    // routine has called it.
    auto outer = [inner](std::vector<std::string>& l) -> Routine {
        l.push_back("outer start");
        co_await inner(l);
        l.push_back("outer end");
    };
    Host& host = driver.GetScene().CreateObject("h").AddComponent<Host>();
    host.StartRoutine(outer(log));
    driver.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    // The fourth 0.25 s frame reaches 1.0 and ends the wait. The outer routine goes on in that
    // same frame, without waiting for another.
    driver.Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

TEST(EngineRoutines, RepeatingTimerKeepsItsCadenceWithoutDrift) {
    std::vector<double> calls;
    // 0.03 s frames do not divide 0.5 s: each call lands in the first frame past its due time,
    // and lateness never accumulates.
    HeadlessDriver driver({100, 100}, 0.03);
    Host& host = driver.GetScene().CreateObject("h").AddComponent<Host>();
    // Calls are due at 1.0, 1.5, 2.0, 2.5 and 3.0, five within 3.05 s. If each period counted from
    // the actual call, 1.02 would lead to 1.53 and then 2.04, past the 2.03 allowed for the third.
    host.InvokeRepeating([&] { calls.push_back(Time::Seconds()); }, 1.0, 0.5);
    driver.RunFor(3.05);
    ASSERT_EQ(calls.size(), 5u);
    for (size_t i = 0; i < calls.size(); ++i) {
        const double due = 1.0 + 0.5 * static_cast<double>(i);
        // The small slack absorbs rounding in the summed frame times.
        EXPECT_GE(calls[i], due - 1e-6);
        EXPECT_LT(calls[i], due + 0.03);
    }
}

TEST(EngineRoutines, ExceptionEndsOnlyThatRoutine) {
    HeadlessDriver driver;
    LogCapture log;
    Host& host = driver.GetScene().CreateObject("h").AddComponent<Host>();
    auto failing = []() -> Routine {
        // Waiting first makes the throw happen while Step resumes the routine, not inside
        // StartRoutine. The exception must end up in the log and not escape from Step.
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    host.StartRoutine(failing());
    driver.Step(2);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(driver.GetScene().Routines().Count(), 0u);
}

}  // namespace
}  // namespace engine
