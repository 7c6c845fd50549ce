/*
 * Checks that an empty holder raises nothing and that the lowest index wins among errors reported
 * from several threads. Each error's text is its index, so the kept exception can be matched with
 * the kept index.
 */
#include "platform/TFirstError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orbitrelle {
namespace {

void KeepError(TFirstError& first, std::size_t index) {
    // Keep takes the exception being handled, so it has to be called from inside the handler.
    try {
        throw std::runtime_error(std::to_string(index));
    } catch (...) {
        first.Keep(index);
    }
}

TEST(TFirstErrorTest, NoneKeptRaisesNothing) {
    const TFirstError first;
    EXPECT_EQ(TFirstError::kNone, first.Index());
    EXPECT_NO_THROW(first.Raise());
}

// Threads keep their errors in any order; the lowest index wins, whenever it came.
TEST(TFirstErrorTest, KeepsTheErrorOfTheLowestIndex) {
    // Thread order varies, so a single round could pass by luck.
    for (int round = 0; round < 20; ++round) {
        TFirstError first;
        std::vector<std::jthread> threads;
        for (const std::size_t index :
             {std::size_t{40}, std::size_t{7}, std::size_t{13}, std::size_t{7000}, std::size_t{9}})
            threads.emplace_back([&first, index] { KeepError(first, index); });
        // All five reports must be in before the result is read, or 7 might still be missing.
        threads.clear();  // joins them
        EXPECT_EQ(7u, first.Index());
        try {
            first.Raise();
            ADD_FAILURE() << "nothing raised";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("7", e.what());
        }
    }
}

}  // namespace
}  // namespace orbitrelle
