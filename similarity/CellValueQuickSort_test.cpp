#include "similarity/CellValueQuickSort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/ListQuickSort.h"
#include "table/TZytoPrimitiveTable.h"

namespace orbitrelle {
namespace {

struct TRanked {
    double Value;
    std::size_t Column;
};

// The sort must leave every position, not only the first limit ones, as the list's quicksort
// does: the later passes start from what the earlier ones left.
void ExpectSameAsListQuickSort(const std::vector<double>& input, int limit,
                               TCellValueQuickSort& sort) {
    const int count = static_cast<int>(input.size());
    std::vector<TRanked> ranked;
    for (std::size_t k = 0; k < input.size(); ++k) ranked.push_back({input[k], k});
    ListQuickSort(ranked.data(), 0, count - 1, limit, [](const TRanked& a, const TRanked& b) {
        return CompareCellValues(a.Value, b.Value);
    });

    std::vector<double> values = input;
    std::vector<std::uint32_t> columns;
    for (std::size_t k = 0; k < input.size(); ++k) columns.push_back(static_cast<std::uint32_t>(k));
    sort.Sort(values.data(), columns.data(), count, limit);

    for (std::size_t k = 0; k < input.size(); ++k) {
        ASSERT_EQ(columns[k], ranked[k].Column) << "position " << k;
        ASSERT_EQ(values[k], ranked[k].Value) << "position " << k;
    }
}

using TDraw = std::function<double(std::mt19937&)>;

// Values that tie within the tolerance in many ways: a few levels, each jittered below the
// tolerance or not, and the demoted value the rows carry before their diagonal.
double Levels(std::mt19937& random) {
    static const double levels[] = {0.9, 0.5, 0.5 + 1.5e-6, 0.3, 0.1, 0.0, -1.0};
    const double level = levels[std::uniform_int_distribution<int>(0, 6)(random)];
    if (std::bernoulli_distribution(0.5)(random)) return level;
    return level + std::uniform_real_distribution<double>(-9e-7, 9e-7)(random);
}

TEST(CellValueQuickSortTest, SameExchangesAsTheListQuickSort) {
    static const struct {
        const char* name;
        TDraw draw;
    } shapes[] = {
        {"levels", Levels},
        {"mostly demoted",
         [](std::mt19937& random) {
             return std::bernoulli_distribution(0.8)(random) ? -1.0 : Levels(random);
         }},
        {"all tied",
         [](std::mt19937& random) {
             return 0.25 + std::uniform_real_distribution<double>(0.0, 1e-6)(random);
         }},
        {"distinct",
         [](std::mt19937& random) {
             return std::uniform_real_distribution<double>(-1.0, 1.0)(random);
         }},
        // Differences near the tolerance, where the rounded difference decides, and exactly at
        // it (0, 1e-6 and 2e-6 differ by exactly 1e-6), where the values still tie.
        {"near the tolerance",
         [](std::mt19937& random) {
             return 0.1 + 1e-6 * std::uniform_int_distribution<int>(0, 3)(random);
         }},
        {"at the tolerance",
         [](std::mt19937& random) {
             return 1e-6 * std::uniform_int_distribution<int>(-1, 2)(random);
         }},
    };
    // Around the length where the scans jump from stop to stop and around the words of 64.
    static const int counts[] = {1,  2,  3,   5,   17,  47,  48,  49,  63,  64,  65,
                                 66, 96, 127, 128, 129, 130, 191, 192, 193, 700, 1500};
    TCellValueQuickSort sort;
    std::mt19937 random(9173);
    for (const auto& shape : shapes) {
        for (int count : counts) {
            for (int round = 0; round < 6; ++round) {
                std::vector<double> values(static_cast<std::size_t>(count));
                for (double& value : values) value = shape.draw(random);
                // A short prefix as the limit uses it, any other and the full sort.
                const int limit = round < 2   ? 11
                                  : round < 4 ? std::uniform_int_distribution<int>(1, count)(random)
                                              : count;
                SCOPED_TRACE(std::string(shape.name) + ", count " + std::to_string(count) +
                             ", limit " + std::to_string(limit));
                ExpectSameAsListQuickSort(values, limit, sort);
                if (HasFatalFailure()) return;
            }
        }
    }
}

// Sorted input in both directions, where the scans run far before they stop.
TEST(CellValueQuickSortTest, SortedInput) {
    TCellValueQuickSort sort;
    for (int count : {48, 64, 200, 1000}) {
        std::vector<double> ascending;
        std::vector<double> descending;
        for (int k = 0; k < count; ++k) {
            ascending.push_back(k * 1e-3);
            descending.push_back(-k * 1e-3);
        }
        SCOPED_TRACE("count " + std::to_string(count));
        ExpectSameAsListQuickSort(ascending, count, sort);
        ExpectSameAsListQuickSort(descending, count, sort);
        ExpectSameAsListQuickSort(ascending, 11, sort);
    }
}

}  // namespace
}  // namespace orbitrelle
