#include "platform/TWorkAside.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orbitrelle {
namespace {

using TFallback = TWorkAside::TFallback;

// Where and when the work runs, with a thread to be had and without, and where its error is
// raised.
TEST(TWorkAsideTest, RunsAsideOrWhereTheFallbackSaysAndWaitRaisesItsError) {
    struct TCase {
        bool Refused;
        TFallback Fallback;
        bool Throws;
        bool RunBeforeWait;  // when no thread started
        bool OnTheCaller;
    };
    const TCase cases[] = {
        {false, TFallback::Now, false, false, false},
        {false, TFallback::AtWait, true, false, false},
        {true, TFallback::Now, false, true, true},
        {true, TFallback::Now, true, true, true},
        {true, TFallback::AtWait, false, false, true},
        {true, TFallback::AtWait, true, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        std::optional<TRefusedThreads> refused;
        if (c.Refused) refused.emplace();
        int runs = 0;
        std::thread::id ranOn;
        const auto work = [&] {
            ++runs;
            ranOn = std::this_thread::get_id();
            if (c.Throws) throw std::runtime_error("aside");
        };
        if (c.Refused && c.Fallback == TFallback::Now && c.Throws) {
            // Raised as a call raises it.
            EXPECT_THROW(TWorkAside(work, c.Fallback), std::runtime_error);
            EXPECT_EQ(runs, 1);
            continue;
        }
        TWorkAside aside(work, c.Fallback);
        if (c.Refused) {
            EXPECT_EQ(runs, c.RunBeforeWait ? 1 : 0);
        }
        if (c.Throws) {
            EXPECT_THROW(aside.Wait(), std::runtime_error);
        } else {
            EXPECT_NO_THROW(aside.Wait());
        }
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(ranOn == std::this_thread::get_id(), c.OnTheCaller);
    }
}

// The destructor waits for the work without raising its error, and leaves work that was left
// for Wait() undone.
TEST(TWorkAsideTest, EndsWithoutWaitQuietly) {
    std::vector<int> ended;
    {
        TWorkAside aside(
            [&] {
                ended.push_back(1);
                throw std::runtime_error("dropped");
            },
            TFallback::AtWait);
    }
    EXPECT_EQ(ended, std::vector<int>{1});
    {
        const TRefusedThreads refused;
        TWorkAside aside([&] { ended.push_back(2); }, TFallback::AtWait);
    }
    EXPECT_EQ(ended, std::vector<int>{1});
}

}  // namespace
}  // namespace orbitrelle
