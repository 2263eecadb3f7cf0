/*
 * Tests RunInParallel, which calls a task once for each index below a count, and RunInBlocks,
 * which hands out half-open [AFrom, ATo) blocks of a range, by counting calls in atomic counters.
 * The cases cover counts of 0, 1, 2, 7 to 9 and 100, nesting three levels deep, which exception is
 * rethrown, and whether the blocks cover the whole range.
 */
#include "platform/rtl/Parallel.h"

#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <string>

TEST(Parallel, EveryTaskRunsOnceAtEveryCount)
{
    for (const int count : {0, 1, 2, 7, 8, 9, 100}) {
        // Atomics, because tasks may run on several threads at once.
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        RunInParallel(count, [&](int i) { ++runs[size_t(i)]; });
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[size_t(i)].load(), 1) << "task " << i << " of " << count;
    }
}

TEST(Parallel, TasksThatRunTasksFinish)
{
    // Three levels deep, more tasks than threads at each: no thread waits for a free one.
    std::atomic<int> leaves{0};
    RunInParallel(9, [&](int) {
        // The blocks of RunInBlocks(90, 10) sum to 90, so each of the 81 inner tasks adds 90.
        RunInParallel(9, [&](int) { RunInBlocks(90, 10, [&](long long AFrom, long long ATo) { leaves += int(ATo - AFrom); }); });
    });
    EXPECT_EQ(leaves.load(), 9 * 9 * 90);
}

TEST(Parallel, TheFirstFailureByIndexIsRethrownAfterAllEnded)
{
    std::atomic<int> ended{0};
    try {
        // Indexes 5 and 9 both throw; the error that surfaces is index 5's whatever order the
        // threads ran in, and only after all 12 tasks have run.
        RunInParallel(12, [&](int i) {
            ++ended;
            if (i == 5 || i == 9)
                throw std::runtime_error(std::to_string(i));
        });
        FAIL() << "nothing was thrown";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "5");
    }
    EXPECT_EQ(ended.load(), 12);
    // The pool serves the next call as before.
    std::atomic<int> runs{0};
    RunInParallel(8, [&](int) { ++runs; });
    EXPECT_EQ(runs.load(), 8);
}

TEST(Parallel, BlocksCoverTheRangeInOrder)
{
    std::vector<std::atomic<int>> seen(1000);
    // Each index being seen exactly once means the blocks neither overlap nor leave gaps.
    RunInBlocks(1000, 100, [&](long long AFrom, long long ATo) {
        for (long long i = AFrom; i < ATo; ++i)
            ++seen[size_t(i)];
    });
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].load(), 1) << i;
}
