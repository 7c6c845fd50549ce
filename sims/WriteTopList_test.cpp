#include "sims/WriteTopList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/ParallelFor.h"
#include "platform/TStringList.h"
#include "sims/FieldText.h"
#include "sims/SimsTesting.h"
#include "sims/TRatings.h"
#include "testing/FolderFiles.h"
#include "testing/TTempDir.h"

namespace orbitrelle {
namespace {

using sims_testing::FastMatrix;
using sims_testing::RandomGrid;
using sims_testing::SourceText;

// The list as the dense matrix gives it: each row's defined values (above the least), its own
// left out, by falling value and then by column, the first Top of them.
std::string FromTheMatrix(const std::vector<std::vector<double>>& matrix,
                          const THashedStringList& names, const TTopChoice& choice,
                          std::string_view measure) {
    std::string text = "user,neighbour,similarity:" + std::string(measure) + "\r\n";
    for (std::size_t a = 0; a < matrix.size(); ++a) {
        std::vector<std::size_t> order;
        for (std::size_t b = 0; b < matrix.size(); ++b) {
            const double value = matrix[a][b];
            if (b != a && !std::isnan(value) && (!choice.Above || value > *choice.Above))
                order.push_back(b);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t x, std::size_t y) { return matrix[a][x] > matrix[a][y]; });
        if (order.size() > static_cast<std::size_t>(choice.Top))
            order.resize(static_cast<std::size_t>(choice.Top));
        for (const std::size_t b : order) {
            const double value = matrix[a][b];
            char number[kMaxNumberText];
            text += std::string(names[static_cast<int>(a)]) + "," +
                    std::string(names[static_cast<int>(b)]) + "," +
                    std::string(number, AppendNumber(number, value, 0, '.')) + "\r\n";
        }
    }
    return text;
}

// Every measure, on ratings with many ties, users without ratings and items rated once, with
// few and with more neighbours than there are, with and without a least value; computed side
// by side in several ranges, in tiles of a few rows, and (the last) in many blocks of columns.
TEST(WriteTopListTest, HoldsTheBestOfEachDenseRowInOrder) {
    const TForcedRanges ranges(3);
    testing_support::TTempDir folder;
    const std::string path = (folder.Path() / "top.csv").string();
    const TTopChoice choices[] = {{1, {}}, {3, {}}, {1000, {}}, {2, 0.0}, {1000, 0.5}};
    for (unsigned seed = 1; seed <= 5; ++seed) {
        TStringList lines;
        lines.SetText(SourceText(seed < 5 ? RandomGrid(seed, 9 + seed * 5, 6 + seed * 3)
                                          : RandomGrid(seed, 300, 12)));
        const TRatings ratings(lines);
        for (const TMeasure measure : {TMeasure::Cosine, TMeasure::Pearson, TMeasure::Jaccard}) {
            const TSimilarityRows rows(measure, TUndefined::Empty, ratings.ByItem(),
                                       ratings.ByUser());
            const auto matrix =
                FastMatrix(measure, TUndefined::Empty, ratings.ByItem(), ratings.ByUser());
            for (const TTopChoice& choice : choices) {
                SCOPED_TRACE(std::string(MeasureName(measure)) + " seed " + std::to_string(seed) +
                             " top " + std::to_string(choice.Top));
                std::string console;
                TConsole out(&console);
                TFileWriter writer(path);
                WriteTopList(writer, rows, ratings.Users(), "user", choice, 0, '.', out, 7);
                writer.Commit();
                EXPECT_EQ(FromTheMatrix(matrix, ratings.Users(), choice, MeasureName(measure)),
                          testing_support::ReadBytes(path));
            }
        }
    }
}

}  // namespace
}  // namespace orbitrelle
