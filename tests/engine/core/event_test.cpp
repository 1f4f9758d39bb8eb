/*
 * Checks how Event calls its handlers and how a Connection ties one handler to its own lifetime.
 * The tests register small lambdas, invoke the event and compare what was counted or logged,
 * including when handlers come and go during a call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace engine {
namespace {

TEST(EngineEvent, HandlersRunInTheOrderTheyCame) {
    Event<int> event;
    std::vector<std::string> calls;
    event.AddListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
    // b has to be a named variable: a Connection dropped at once would take its handler out before
    // Invoke.
    Connection b = event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.AddListener([&](int v) { calls.push_back("c" + std::to_string(v)); });
    event.Invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7", "c7"}));
}

TEST(EngineEvent, AConnectionGoneTakesItsHandlerAlong) {
    Event<> event;
    int calls = 0;
    {
        Connection c = event.Subscribe([&] { ++calls; });
        event.Invoke();
        EXPECT_TRUE(c.Connected());
    }
    event.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST(EngineEvent, AMovedConnectionKeepsTheHandlerAndAReplacedOneDropsIt) {
    Event<> event;
    int first = 0;
    int second = 0;
    Connection kept;
    {
        Connection c = event.Subscribe([&] { ++first; });
        kept = std::move(c);
        EXPECT_FALSE(c.Connected());  // NOLINT(bugprone-use-after-move): moved from on purpose
    }
    event.Invoke();
    // The assignment drops the connection that kept held before, so only the second handler hears
    // the next call and both counts end at 1.
    kept = event.Subscribe([&] { ++second; });
    event.Invoke();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(event.ListenerCount(), 1u);
}

// The subscriber that goes during a call (a component destroyed by an earlier handler) is
// not called afterwards.
TEST(EngineEvent, AHandlerDisconnectedDuringACallIsNotCalled) {
    Event<> event;
    std::vector<std::string> calls;
    std::optional<Connection> later;
    // The handler refers to later before it is filled. At the second Invoke later is empty and
    // reset does nothing.
    Connection first = event.Subscribe([&] {
        calls.push_back("first");
        later.reset();
    });
    later.emplace(event.Subscribe([&] { calls.push_back("second"); }));
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
}

TEST(EngineEvent, AHandlerAddedDuringACallWaitsForTheNext) {
    Event<> event;
    int added_calls = 0;
    std::vector<Connection> keep;
    keep.push_back(event.Subscribe([&] {
        // The size check lets the handler subscribe just once, so the second Invoke finds exactly
        // one added handler.
        if (keep.size() == 1)
            keep.push_back(event.Subscribe([&] { ++added_calls; }));
    }));
    event.Invoke();
    EXPECT_EQ(added_calls, 0);
    event.Invoke();
    EXPECT_EQ(added_calls, 1);
}

TEST(EngineEvent, AConnectionMayOutliveItsEvent) {
    Connection c;
    {
        Event<> event;
        c = event.Subscribe([] {});
    }
    EXPECT_FALSE(c.Connected());
    // Disconnecting after the event is gone must do nothing.
    c.Disconnect();
}

}  // namespace
}  // namespace engine
