#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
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
