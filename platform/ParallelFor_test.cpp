#include "platform/ParallelFor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orbitrelle {
namespace {

TEST(ParallelForTest, RangesCoverEveryIndexOnce) {
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{100003}}) {
        std::vector<std::atomic<int>> visits(count);
        ParallelFor(count, 10, [&](std::size_t begin, std::size_t end) {
            EXPECT_LT(begin, end);
            for (std::size_t k = begin; k < end; ++k) ++visits[k];
        });
        for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(visits[k], 1) << k << " of " << count;
    }
}

TEST(ParallelForTest, SmallJobRunsOnTheCallingThreadInOneRange) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    const auto caller = std::this_thread::get_id();
    ParallelFor(99, 100, [&](std::size_t begin, std::size_t end) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ranges.emplace_back(begin, end);
    });
    EXPECT_EQ(ranges, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 99}}));
}

// Work started where a TWorkAlone lives stays on that thread, and only there: another thread
// still shares its work out.
TEST(ParallelForTest, WorkAloneKeepsTheWorkOnTheCallingThread) {
    const unsigned processors = AvailableProcessors();
    const auto caller = std::this_thread::get_id();
    const TWorkAlone alone;
    EXPECT_EQ(AvailableProcessors(), 1u);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    ParallelFor(1'000'000, 1, [&](std::size_t begin, std::size_t end) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ranges.emplace_back(begin, end);
    });
    EXPECT_EQ(ranges, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1'000'000}}));
    unsigned elsewhere = 0;
    std::thread([&] { elsewhere = AvailableProcessors(); }).join();
    EXPECT_EQ(elsewhere, processors);
}

// Forced ranges share even a small count out, on as many threads, one processor or many.
TEST(ParallelForTest, ForcedRangesShareSmallCounts) {
    const TForcedRanges forced(4);
    std::mutex mutex;
    std::set<std::pair<std::size_t, std::size_t>> ranges;
    std::set<std::thread::id> threads;
    ParallelFor(6, 1000, [&](std::size_t begin, std::size_t end) {
        const std::lock_guard lock(mutex);
        ranges.emplace(begin, end);
        threads.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(ranges,
              (std::set<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 3}, {3, 4}, {4, 6}}));
    EXPECT_EQ(4u, threads.size());
}

TEST(ParallelForTest, TheLowestFailingRangeIsRethrownAfterAllEnded) {
    const TForcedRanges forced(8);
    std::atomic<int> finished{0};
    std::mutex mutex;
    std::set<std::size_t> begins;
    try {
        ParallelFor(1000, 1, [&](std::size_t begin, std::size_t) {
            {
                const std::lock_guard lock(mutex);
                begins.insert(begin);
            }
            // Every range but the first throws, so the first to fail is never the first range.
            if (begin > 0) {
                ++finished;
                throw std::runtime_error(std::to_string(begin));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++finished;
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), std::to_string(*std::next(begins.begin())));
    }
    EXPECT_EQ(finished, static_cast<int>(begins.size()));
}

// Every call runs, failing or not, and the error raised is that of the first failing call in
// their order, on one thread or on several.
TEST(ParallelForTest, CallSideBySideRaisesTheFirstFailingCallsError) {
    for (const unsigned threads : {1u, 3u}) {
        const TForcedRanges forced(threads);
        std::atomic<int> ran{0};
        // A call that counts itself and throws its number, unless that is 0.
        const auto call = [&](int k) {
            return [&ran, k] {
                ++ran;
                if (k > 0) throw std::runtime_error(std::to_string(k));
            };
        };
        const std::function<void()> calls[] = {call(0), call(0), call(2), call(0), call(4)};
        try {
            CallSideBySide(calls, 1);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("2", e.what()) << threads << " threads";
        }
        EXPECT_EQ(5, ran) << threads << " threads";
    }
    std::atomic<int> ran{0};
    const std::function<void()> none[] = {[&] { ++ran; }, [&] { ++ran; }};
    CallSideBySide(none, 1);
    EXPECT_EQ(2, ran);
}

// Exits 0 when every index was visited once, on the calling thread alone.
[[noreturn]] void RunWithoutRoomForThreads() {
    std::vector<std::atomic<int>> visits(10000);
    std::set<std::thread::id> threads;
    std::mutex mutex;
    // Room for what is mapped now and a little more, never for a thread's 8 MB stack.
    std::FILE* status = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (status == nullptr || std::fscanf(status, "%lu", &pages) != 1) std::_Exit(2);
    std::fclose(status);
    rlimit tight{};
    getrlimit(RLIMIT_AS, &tight);
    tight.rlim_cur = pages * 4096 + (2u << 20);
    if (setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(3);
    ParallelFor(visits.size(), 1, [&](std::size_t begin, std::size_t end) {
        {
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        for (std::size_t k = begin; k < end; ++k) ++visits[k];
    });
    for (const std::atomic<int>& visit : visits) {
        if (visit != 1) std::_Exit(4);
    }
    std::_Exit(threads == std::set<std::thread::id>{std::this_thread::get_id()} ? 0 : 5);
}

TEST(ParallelForDeathTest, WithoutRoomForThreadsTheCallerDoesAllTheWork) {
    if (AvailableProcessors() < 2) GTEST_SKIP() << "one processor: no thread is started";
    // A fresh process: this one keeps the stacks of the threads that ended for reuse.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithoutRoomForThreads(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orbitrelle
