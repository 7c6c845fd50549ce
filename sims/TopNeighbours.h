#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "sims/TSimilarityRows.h"

namespace orbitrelle {

// What a top list holds of each entity's similarities: its Top best, and with Above only
// those greater than it.
struct TTopChoice {
    int Top = 1;
    std::optional<double> Above;
};

struct TNeighbour {
    double Value;
    int Index;
};

// The order of a list: a before b when greater, or equal and of a lower index.
inline bool NeighbourBefore(const TNeighbour& a, const TNeighbour& b) noexcept {
    return a.Value > b.Value || (a.Value == b.Value && a.Index < b.Index);
}

// Every entity's list: entity e's neighbours are Neighbours[Starts[e] .. Starts[e + 1]).
struct TTopLists {
    std::vector<std::size_t> Starts;
    std::vector<TNeighbour> Neighbours;

    std::span<const TNeighbour> Of(int entity) const noexcept {
        const auto e = static_cast<std::size_t>(entity);
        return {Neighbours.data() + Starts[e], Starts[e + 1] - Starts[e]};
    }
};

// The rows of the matrix computed at once: a tile of them (32 columns, 4 MB) stays in the
// processors' shared cache, and fewer rows cost more in finding where each feature's walk leaves
// the tile than a nearer cache saves.
inline constexpr int kTopTileRows = 16384;

// For every entity its Top most similar other entities in NeighbourBefore order, their values
// those of the whole matrix bit for bit; only defined similarities (rows must make undefined
// ones NaN: TUndefined::Empty) above Above, so a list is shorter than Top only where fewer are
// defined. Every pair is computed once (the matrix is symmetric to the bit), tileRows rows at a
// time (tests make it small), on every processor; progress(percent), when given, hears of the
// work done from the calling thread. Memory grows with Top x entities (a set of lists for each
// processor, as many as fit in a gigabyte) and the ratings, never with entities squared; time
// with the products the similarities add up, and for cosine a few vector compares a pair (its
// dot product against both lists' cut-offs; only the pairs that pass take the quotient and
// touch the lists). Raises std::bad_alloc.
//
// With a split s > 0 only the pairs of an entity below s and one from s on are computed: the
// lists of the entities below s hold the best of those from s on, and the other way round, so
// that two blocks of a larger set can be taken against each other (the lists of the whole set
// are the best of its blocks' lists). REQUIRES: 0 <= split < rows.Count().
TTopLists TopNeighbours(const TSimilarityRows& rows, const TTopChoice& choice,
                        const std::function<void(double percent)>& progress,
                        int tileRows = kTopTileRows, int split = 0);

}  // namespace orbitrelle
