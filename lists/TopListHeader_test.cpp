/*
 * Checks the last field of a neighbour list's header in both directions: TopListHeader writes the
 * measure and digit count, and TopListMakingOf must recover both. A table of near misses then has
 * to be refused.
 */
#include "lists/TopListHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace orbitrelle {
namespace {

TEST(TopListHeaderTest, ReadsBackWhatItWritesAndNothingElse) {
    EXPECT_EQ(TopListHeader("user", {"cosine", 0}), "user,neighbour,similarity:cosine");
    EXPECT_EQ(TopListHeader("item", {"pearson", 17}),
              "item,neighbour,similarity:pearson:digits=17");
    // A digit count of 0 is written by leaving the suffix out, so reading a field without one must
    // give 0 again.
    for (const TTopListMaking& making : {TTopListMaking{"cosine", 0}, TTopListMaking{"jaccard", 1},
                                         TTopListMaking{"pearson", 17}}) {
        const std::string header = TopListHeader("user", making);
        const auto read = TopListMakingOf(header.substr(header.rfind(',') + 1));
        // Stops the test here when nothing was read, since the next lines dereference the result.
        ASSERT_TRUE(read) << header;
        EXPECT_EQ(read->Measure, making.Measure);
        EXPECT_EQ(read->Digits, making.Digits);
    }
    // Another tool's names, and forms close to ours that no writer of ours makes.
    for (const char* field : {"similarity", "sim", "Similarity:cosine", "similarity:",
                              "similarity:Cosine", "similarity:cosine:", "similarity:cosine:6",
                              "similarity:cosine:digits=", "similarity:cosine:digits=0",
                              "similarity:cosine:digits=18", "similarity:cosine:digits=06",
                              "similarity:cosine:digits=6x", "similarity:cosine:digits=+6"})
        EXPECT_FALSE(TopListMakingOf(field)) << field;
}

}  // namespace
}  // namespace orbitrelle
