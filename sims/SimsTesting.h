#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sims/FieldText.h"
#include "sims/TRatings.h"
#include "sims/TSimilarityRows.h"

// Helpers shared by the similarity program's tests: ratings as a dense grid, the text matrix
// that holds them, and the whole similarity matrix by the fast path.
namespace orbitrelle::sims_testing {

// grid[u][k]: user u's rating of item k, or none.
using TGrid = std::vector<std::vector<std::optional<double>>>;

inline TGrid Transposed(const TGrid& grid) {
    TGrid result(grid.empty() ? 0 : grid[0].size(),
                 std::vector<std::optional<double>>(grid.size()));
    for (std::size_t u = 0; u < grid.size(); ++u)
        for (std::size_t k = 0; k < grid[u].size(); ++k) result[k][u] = grid[u][k];
    return result;
}

// Users U0 .. and items I0 .., values in the shortest text that reads back the same with the
// separator.
inline std::string SourceText(const TGrid& grid, char separator = '.') {
    std::string text = "user";
    for (std::size_t k = 0; k < (grid.empty() ? 0 : grid[0].size()); ++k)
        text += ",I" + std::to_string(k);
    text += '\n';
    for (std::size_t u = 0; u < grid.size(); ++u) {
        text += "U" + std::to_string(u);
        for (const std::optional<double>& value : grid[u]) {
            text += ',';
            if (!value) continue;
            char number[kMaxNumberText];
            text.append(number, AppendNumber(number, *value, 0, separator));
        }
        text += '\n';
    }
    return text;
}

// Ratings with ties (few distinct values), empty cells, zeros and values that do not add up
// exactly in doubles; user 0 without ratings, item 0 rated by one user only, the last item by
// nobody, the last user with one rating.
inline TGrid RandomGrid(unsigned seed, std::size_t users, std::size_t items) {
    std::mt19937 random(seed);
    const double values[] = {1, 2, 2, 3, 3, 4, 5, 0, 0.1, 0.7, 2.5, -1.25, 1e-3, 3.3};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(values) - 1);
    std::bernoulli_distribution rated(0.45);
    TGrid grid(users, std::vector<std::optional<double>>(items));
    for (std::size_t u = 1; u + 1 < users; ++u)
        for (std::size_t k = 1; k + 1 < items; ++k)
            if (rated(random)) grid[u][k] = values[pick(random)];
    grid[2][0] = 4.0;
    grid[users - 1][1] = 5.0;
    return grid;
}

// The ratings of grid as a rating list with a header, its lines in an order shuffled by seed,
// and the users x items matrix of the same ratings, users and items in the order of their first
// appearance in the list (so without those that have no rating).
struct TListAndPivot {
    std::string List;
    std::string Pivot;
};

inline TListAndPivot ListAndPivot(const TGrid& grid, unsigned seed) {
    struct TLine {
        std::size_t User, Item;
        double Value;
    };
    std::vector<TLine> lines;
    for (std::size_t u = 0; u < grid.size(); ++u)
        for (std::size_t k = 0; k < grid[u].size(); ++k)
            if (grid[u][k]) lines.push_back({u, k, *grid[u][k]});
    std::shuffle(lines.begin(), lines.end(), std::mt19937(seed));
    TListAndPivot result{"user,item,rating\n", ""};
    std::vector<std::size_t> users, items;
    const auto appear = [](std::vector<std::size_t>& order, std::size_t k) {
        if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    };
    for (const TLine& line : lines) {
        char number[kMaxNumberText];
        result.List += "U" + std::to_string(line.User) + ",I" + std::to_string(line.Item) + "," +
                       std::string(number, AppendNumber(number, line.Value, 0, '.')) + "\n";
        appear(users, line.User);
        appear(items, line.Item);
    }
    TGrid pivot(users.size(), std::vector<std::optional<double>>(items.size()));
    result.Pivot = "user";
    for (const std::size_t k : items) result.Pivot += ",I" + std::to_string(k);
    result.Pivot += "\n";
    for (const std::size_t u : users) {
        result.Pivot += "U" + std::to_string(u);
        for (const std::size_t k : items) {
            result.Pivot += ',';
            if (!grid[u][k]) continue;
            char number[kMaxNumberText];
            result.Pivot.append(number, AppendNumber(number, *grid[u][k], 0, '.'));
        }
        result.Pivot += "\n";
    }
    return result;
}

// matrix[i][j]: every row of the fast path's matrix.
inline std::vector<std::vector<double>> FastMatrix(TMeasure measure, TUndefined undefined,
                                                   const TSparseMatrix& byFeature,
                                                   const TSparseMatrix& byEntity) {
    const TSimilarityRows rows(measure, undefined, byFeature, byEntity);
    TSimilarityRows::TScratch scratch;
    Eigen::MatrixXd block;
    std::vector<std::vector<double>> matrix;
    for (int i = 0; i < rows.Count(); ++i) {
        rows.Compute(i, 1, scratch, block);
        matrix.emplace_back(block.data(), block.data() + rows.Count());
    }
    return matrix;
}

}  // namespace orbitrelle::sims_testing
