/*
 * Checks that top neighbour lists computed block by block and then merged equal the lists computed
 * over the whole set at once. Ratings of chosen users of a random grid are turned into lists,
 * whose local indices are translated back to grid numbers and gathered as candidates for the
 * merge. This can work because a neighbour among a user's best K overall is also among the best K
 * of the smaller run that compares the two.
 */
#include "sims/MergeTopLists.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sims/SimsTesting.h"
#include "sims/TRatings.h"
#include "sims/TopNeighbours.h"

namespace orbitrelle {
namespace {

using sims_testing::RandomGrid;
using sims_testing::TGrid;

// The ratings of the given users of grid, in that order, every item kept in its place.
TRatings RatingsOf(const TGrid& grid, std::vector<std::size_t> users) {
    // Users are renumbered by their place in users: for {9, 10} the rows are 0 and 1, named U9 and
    // U10, so a caller must map list indices back. The item names come from the grid's first row,
    // which must exist.
    std::vector<std::string> userNames, itemNames;
    std::vector<int> userOf, itemOf;
    std::vector<double> values;
    for (std::size_t k = 0; k < grid[0].size(); ++k) itemNames.push_back("I" + std::to_string(k));
    for (std::size_t u = 0; u < users.size(); ++u) {
        userNames.push_back("U" + std::to_string(users[u]));
        for (std::size_t k = 0; k < grid[users[u]].size(); ++k) {
            if (!grid[users[u]][k]) continue;
            userOf.push_back(static_cast<int>(u));
            itemOf.push_back(static_cast<int>(k));
            values.push_back(*grid[users[u]][k]);
        }
    }
    return TRatings(userNames, itemNames, userOf, itemOf, values);
}

std::vector<std::size_t> Range(std::size_t first, std::size_t last) {
    std::vector<std::size_t> range;
    for (std::size_t u = first; u < last; ++u) range.push_back(u);
    return range;
}

TTopLists ListsOf(const TRatings& ratings, TMeasure measure, const TTopChoice& choice,
                  int split = 0) {
    // Items are the features and users the entities here, so the similarities are between users.
    const TSimilarityRows rows(measure, TUndefined::Empty, ratings.ByItem(), ratings.ByUser());
    return TopNeighbours(rows, choice, nullptr, 7, split);
}

// The users cut into blocks, each block's lists within itself and against every later block
// (computed as two blocks of one set, split between them), merged: the lists of the whole set,
// value for value and in the same order, for every measure, with few and many neighbours.
TEST(MergeTopListsTest, BlocksTakenAgainstEachOtherGiveTheWholeSetsLists) {
    const TGrid grid = RandomGrid(11, 41, 23);
    // Cuts the 41 users into blocks of 1, 8, 1, 20 and 11, so that a block of one user comes both
    // first and between larger ones.
    const std::vector<std::size_t> bounds = {0, 1, 9, 10, 30, 41};
    // A Top of 100 exceeds the 40 possible neighbours, so nothing is cut off; the last choice also
    // sets a lower bound.
    const TTopChoice choices[] = {{1, {}}, {4, {}}, {100, {}}, {3, 0.2}};
    for (const TMeasure measure : {TMeasure::Cosine, TMeasure::Pearson, TMeasure::Jaccard}) {
        for (const TTopChoice& choice : choices) {
            SCOPED_TRACE(std::string(MeasureName(measure)) + " top " + std::to_string(choice.Top));
            const TTopLists whole = ListsOf(RatingsOf(grid, Range(0, 41)), measure, choice);
            std::vector<int> owners;
            std::vector<TNeighbour> candidates;
            const auto offer = [&](const TTopLists& lists, const std::vector<std::size_t>& users) {
                for (std::size_t e = 0; e < users.size(); ++e)
                    for (const TNeighbour& n : lists.Of(static_cast<int>(e))) {
                        owners.push_back(static_cast<int>(users[e]));
                        candidates.push_back(
                            {n.Value, static_cast<int>(users[static_cast<std::size_t>(n.Index)])});
                    }
            };
            for (std::size_t a = 0; a + 1 < bounds.size(); ++a) {
                const std::vector<std::size_t> block = Range(bounds[a], bounds[a + 1]);
                // A block of one user has no pair to offer.
                if (block.size() > 1)
                    offer(ListsOf(RatingsOf(grid, block), measure, choice), block);
                for (std::size_t b = a + 1; b + 1 < bounds.size(); ++b) {
                    std::vector<std::size_t> both = block;
                    for (const std::size_t u : Range(bounds[b], bounds[b + 1])) both.push_back(u);
                    // The split is where the later block begins in both: for blocks {0} and {9} it
                    // is 1, and local index 1 stands for user 9.
                    offer(ListsOf(RatingsOf(grid, both), measure, choice,
                                  static_cast<int>(block.size())),
                          both);
                }
            }
            // Only Top is passed, as the lower bound was already applied when each candidate list
            // was made.
            const TTopLists merged = MergeTopLists(41, owners, candidates, choice.Top);
            ASSERT_EQ(merged.Starts, whole.Starts);
            for (std::size_t k = 0; k < whole.Neighbours.size(); ++k) {
                EXPECT_EQ(merged.Neighbours[k].Index, whole.Neighbours[k].Index) << k;
                EXPECT_EQ(merged.Neighbours[k].Value, whole.Neighbours[k].Value) << k;
            }
        }
    }
}

}  // namespace
}  // namespace orbitrelle
