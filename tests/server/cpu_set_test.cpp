/*
 * Checks how lists of processor numbers are parsed and how the process reads and narrows the set
 * it may run on. The parsing cases come from one table and touch nothing outside it, while the
 * affinity test changes the real mask and has to put it back before it ends.
 */
#include "server/cpu_set.h"

#include <sched.h>

#include <gtest/gtest.h>

namespace {

struct CpuListCase {
    const char* text;
    std::vector<int> cpus;  // empty: refused
};

class CpuListTest : public ::testing::TestWithParam<CpuListCase> {};

TEST_P(CpuListTest, ReadsListsAndRefusesTheRest) {
    std::string error;
    const std::optional<std::vector<int>> cpus = ParseCpuList(GetParam().text, error);
    if (GetParam().cpus.empty()) {
        EXPECT_FALSE(cpus);
        EXPECT_NE(error.find(GetParam().text), std::string::npos) << error;
    } else {
        ASSERT_TRUE(cpus) << error;
        // Order counts as well as content: "2-3,3,1" must give 2, 3, 1, with the repeated 3
        // dropped and nothing sorted.
        EXPECT_EQ(*cpus, GetParam().cpus);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, CpuListTest,
                         ::testing::Values(CpuListCase{"3", {3}}, CpuListCase{"0-3", {0, 1, 2, 3}},
                                           CpuListCase{"0,2,4-6", {0, 2, 4, 5, 6}},
                                           CpuListCase{"2-3,3,1", {2, 3, 1}}, CpuListCase{"", {}},
                                           CpuListCase{"3-1", {}}, CpuListCase{"1-", {}},
                                           CpuListCase{"1,,2", {}}, CpuListCase{"1,", {}},
                                           CpuListCase{"x", {}}, CpuListCase{"-1", {}},
                                           CpuListCase{"99999", {}}, CpuListCase{"1 2", {}}));

// The default thread count follows the processors the process may use, not the machine's.
TEST(CpuSetTest, UsableCoresFollowsTheAffinityMask) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(UsableCores(), unsigned(CPU_COUNT(&before)));
    // Processor 0 may be outside the mask, so the lowest permitted one is looked up.
    int first = 0;
    while (!CPU_ISSET(first, &before)) {
        ++first;
    }
    std::string error;
    ASSERT_TRUE(RunOn({first}, error)) << error;
    EXPECT_EQ(UsableCores(), 1u);
    // The mask outlives the test, so without this the tests after it would run on one processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

TEST(CpuSetTest, RunOnNoUsableProcessorSaysWhy) {
    std::string error;
    EXPECT_FALSE(RunOn({CPU_SETSIZE - 1}, error));  // beyond any machine here
    EXPECT_FALSE(error.empty());
}

}  // namespace
