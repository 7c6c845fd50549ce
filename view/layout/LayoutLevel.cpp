#include "view/layout/LayoutLevel.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "platform/ParallelFor.h"
#include "view/layout/HashMix.h"

namespace orbitrelle {

namespace {

// Rows are sorted and coarse rows built in blocks of this many nodes; the blocks, not the
// threads, fix how the work is cut, so the result is the same on any number of processors.
constexpr std::size_t kBlock = 2048;

// A coarse node holds at most this many nodes of the level below.
constexpr int kMostInGroup = 3;

std::size_t Ix(int node) { return static_cast<std::size_t>(node); }

struct TEntry {
    int Neighbour;
    double Weight;
    friend bool operator<(const TEntry& a, const TEntry& b) {
        return a.Neighbour != b.Neighbour ? a.Neighbour < b.Neighbour : a.Weight < b.Weight;
    }
};

// The rows of blocks [begin, end) of coarse nodes, laid one after another.
struct TRows {
    std::vector<std::size_t> Length;
    std::vector<int> Neighbour;
    std::vector<double> Weight;
};

// How strongly u and v belong together: their edge's weight for the nodes it joins, so that
// small groups merge before large ones and the levels stay balanced.
double Affinity(const LayoutLevel& level, int u, int v, double weight) {
    return weight /
           (level.Mass[static_cast<std::size_t>(u)] * level.Mass[static_cast<std::size_t>(v)]);
}

// The neighbour of u it belongs with most, among those that pass; -1 when none does.
template <typename Pass>
int Strongest(const LayoutLevel& level, int u, Pass pass) {
    int best = -1;
    double bestAffinity = 0;
    const auto row = static_cast<std::size_t>(u);
    for (std::size_t k = level.RowStart[row]; k < level.RowStart[row + 1]; ++k) {
        const int v = level.Neighbour[k];
        if (!pass(v)) continue;
        const double affinity = Affinity(level, u, v, level.Weight[k]);
        if (best < 0 || affinity > bestAffinity) {
            best = v;
            bestAffinity = affinity;
        }
    }
    return best;
}

}  // namespace

LayoutLevel FinestLevel(std::size_t nodeCount, std::span<const LayoutEdge> edges) {
    const auto kept = [](const LayoutEdge& edge) {
        return edge.Source != edge.Target && edge.Weight > 0;
    };
    std::vector<std::size_t> start(nodeCount + 1, 0);
    for (const LayoutEdge& edge : edges) {
        if (!kept(edge)) continue;
        ++start[static_cast<std::size_t>(edge.Source) + 1];
        ++start[static_cast<std::size_t>(edge.Target) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<TEntry> entries(start[nodeCount]);
    {
        std::vector<std::size_t> cursor(start.begin(), start.end() - 1);
        for (const LayoutEdge& edge : edges) {
            if (!kept(edge)) continue;
            const auto s = static_cast<std::size_t>(edge.Source);
            const auto t = static_cast<std::size_t>(edge.Target);
            entries[cursor[s]++] = {edge.Target, edge.Weight};
            entries[cursor[t]++] = {edge.Source, edge.Weight};
        }
    }
    // Each row sorted, a repeated neighbour kept once at its strongest, at the row's front;
    // length[i] what is left.
    std::vector<std::size_t> length(nodeCount, 0);
    ParallelFor(nodeCount, kBlock, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            TEntry* first = entries.data() + start[i];
            TEntry* last = entries.data() + start[i + 1];
            std::sort(first, last);
            TEntry* out = first;
            for (TEntry* at = first; at != last; ++at) {
                if (out != first && out[-1].Neighbour == at->Neighbour) {
                    out[-1].Weight = std::max(out[-1].Weight, at->Weight);
                } else {
                    *out++ = *at;
                }
            }
            length[i] = static_cast<std::size_t>(out - first);
        }
    });
    LayoutLevel level;
    level.RowStart.assign(nodeCount + 1, 0);
    for (std::size_t i = 0; i < nodeCount; ++i)
        level.RowStart[i + 1] = level.RowStart[i] + length[i];
    level.Neighbour.resize(level.RowStart[nodeCount]);
    level.Weight.resize(level.RowStart[nodeCount]);
    ParallelFor(nodeCount, kBlock, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            for (std::size_t k = 0; k < length[i]; ++k) {
                level.Neighbour[level.RowStart[i] + k] = entries[start[i] + k].Neighbour;
                level.Weight[level.RowStart[i] + k] = entries[start[i] + k].Weight;
            }
        }
    });
    level.Mass.assign(nodeCount, 1.0);
    return level;
}

LayoutLevel CoarserLevel(const LayoutLevel& fine, std::vector<int>& parent) {
    const std::size_t n = fine.NodeCount();
    const auto degree = [&](int u) {
        const auto row = static_cast<std::size_t>(u);
        return fine.RowStart[row + 1] - fine.RowStart[row];
    };

    // Each node's group, named by one of its nodes, and the group's size under that name.
    std::vector<int> group(n);
    std::iota(group.begin(), group.end(), 0);
    std::vector<int> size(n, 1);
    const auto groupSize = [&](int u) -> int& { return size[Ix(group[Ix(u)])]; };
    const auto grouped = [&](int u) { return groupSize(u) > 1; };
    const auto join = [&](int u, int into) {
        group[Ix(u)] = group[Ix(into)];
        ++groupSize(into);
    };

    std::vector<std::pair<std::uint64_t, int>> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = {HashMix(i), static_cast<int>(i)};
    std::sort(order.begin(), order.end());
    for (const auto& [hash, u] : order) {
        if (grouped(u)) continue;
        const int v = Strongest(fine, u, [&](int w) { return !grouped(w); });
        if (v >= 0) join(v, u);
    }

    // Left over: nodes whose neighbours were all taken. Beside the same strongest neighbour
    // they pair up; the last of an odd number joins that neighbour's group while it is small.
    std::vector<std::pair<int, int>> leftOver;  // (strongest neighbour, node)
    for (std::size_t i = 0; i < n; ++i) {
        const int u = static_cast<int>(i);
        if (grouped(u) || degree(u) == 0) continue;
        leftOver.emplace_back(Strongest(fine, u, [](int) { return true; }), u);
    }
    std::sort(leftOver.begin(), leftOver.end());
    for (std::size_t k = 0; k < leftOver.size(); ++k) {
        const auto [anchor, u] = leftOver[k];
        if (k + 1 < leftOver.size() && leftOver[k + 1].first == anchor) {
            join(leftOver[k + 1].second, u);
            ++k;
        } else if (groupSize(anchor) < kMostInGroup) {
            join(u, anchor);
        }
    }

    // Coarse nodes numbered by their first fine node; members of each in rising order.
    std::vector<int> coarseOf(n, -1);
    parent.assign(n, 0);
    int coarseCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int& id = coarseOf[static_cast<std::size_t>(group[i])];
        if (id < 0) id = coarseCount++;
        parent[i] = id;
    }
    const auto nc = static_cast<std::size_t>(coarseCount);
    std::vector<std::size_t> memberStart(nc + 1, 0);
    for (const int p : parent) ++memberStart[static_cast<std::size_t>(p) + 1];
    std::partial_sum(memberStart.begin(), memberStart.end(), memberStart.begin());
    std::vector<int> members(n);
    {
        std::vector<std::size_t> cursor(memberStart.begin(), memberStart.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            members[cursor[static_cast<std::size_t>(parent[i])]++] = static_cast<int>(i);
        }
    }

    LayoutLevel coarse;
    coarse.Mass.assign(nc, 0);
    const std::size_t blocks = (nc + kBlock - 1) / kBlock;
    std::vector<TRows> rows(blocks);
    ParallelFor(blocks, 1, [&](std::size_t firstBlock, std::size_t endBlock) {
        std::vector<double> sum(nc, 0);
        std::vector<int> seenBy(nc, -1);
        std::vector<int> touched;
        for (std::size_t b = firstBlock; b < endBlock; ++b) {
            TRows& out = rows[b];
            for (std::size_t c = b * kBlock; c < std::min(nc, (b + 1) * kBlock); ++c) {
                touched.clear();
                double mass = 0;
                for (std::size_t m = memberStart[c]; m < memberStart[c + 1]; ++m) {
                    const auto i = static_cast<std::size_t>(members[m]);
                    mass += fine.Mass[i];
                    for (std::size_t k = fine.RowStart[i]; k < fine.RowStart[i + 1]; ++k) {
                        const int to = parent[static_cast<std::size_t>(fine.Neighbour[k])];
                        const auto t = static_cast<std::size_t>(to);
                        if (t == c) continue;
                        if (seenBy[t] != static_cast<int>(c)) {
                            seenBy[t] = static_cast<int>(c);
                            sum[t] = 0;
                            touched.push_back(to);
                        }
                        sum[t] += fine.Weight[k];
                    }
                }
                coarse.Mass[c] = mass;
                std::sort(touched.begin(), touched.end());
                out.Length.push_back(touched.size());
                for (const int t : touched) {
                    out.Neighbour.push_back(t);
                    out.Weight.push_back(sum[static_cast<std::size_t>(t)]);
                }
            }
        }
    });
    coarse.RowStart.reserve(nc + 1);
    coarse.RowStart.push_back(0);
    for (const TRows& block : rows) {
        for (const std::size_t length : block.Length) {
            coarse.RowStart.push_back(coarse.RowStart.back() + length);
        }
        coarse.Neighbour.insert(coarse.Neighbour.end(), block.Neighbour.begin(),
                                block.Neighbour.end());
        coarse.Weight.insert(coarse.Weight.end(), block.Weight.begin(), block.Weight.end());
    }
    return coarse;
}

}  // namespace orbitrelle
