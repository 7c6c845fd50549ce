#include "view/grouping/Louvain.h"

#include <cstddef>
#include <utility>

namespace orbitrelle {

namespace {

// A sweep that raises the modularity by less than this ends the moving on a level.
constexpr double kLeastGain = 1e-6;

// The symmetric weight matrix by rows: row a holds (b, A_ab) for its neighbours b, a node's
// weight to itself (its self-loops, or its group's inner weight once groups are nodes) once.
struct TGraph {
    std::vector<std::size_t> Start;  // row a is Start[a] .. Start[a + 1]
    std::vector<std::uint32_t> To;
    std::vector<double> Weight;
    std::vector<double> Degree;  // the row's sum
    double TotalDegree = 0;      // twice the weight of all edges

    std::uint32_t Nodes() const noexcept { return static_cast<std::uint32_t>(Degree.size()); }
};

TGraph GraphOf(std::uint32_t nodes, const WeightedEdges& edges) {
    TGraph graph;
    graph.Start.assign(std::size_t{nodes} + 1, 0);
    edges([&](const WeightedEdge& edge) {
        ++graph.Start[edge.A + 1];
        if (edge.A != edge.B) ++graph.Start[edge.B + 1];
    });
    for (std::uint32_t a = 0; a < nodes; ++a) graph.Start[a + 1] += graph.Start[a];
    graph.To.resize(graph.Start[nodes]);
    graph.Weight.resize(graph.Start[nodes]);
    graph.Degree.assign(nodes, 0);
    std::vector<std::size_t> next(graph.Start.begin(), graph.Start.end() - 1);
    const auto put = [&](std::uint32_t from, std::uint32_t to, double weight) {
        const std::size_t at = next[from]++;
        graph.To[at] = to;
        graph.Weight[at] = weight;
        graph.Degree[from] += weight;
    };
    edges([&](const WeightedEdge& edge) {
        if (edge.A == edge.B) {
            put(edge.A, edge.A, 2 * edge.Weight);
        } else {
            put(edge.A, edge.B, edge.Weight);
            put(edge.B, edge.A, edge.Weight);
        }
    });
    for (const double degree : graph.Degree) graph.TotalDegree += degree;
    return graph;
}

// Weights from one node to the groups around it, gathered without clearing a whole array.
class TGroupWeights {
  public:
    explicit TGroupWeights(std::uint32_t groups) : FWeight(groups, kUnseen) {}

    void Add(std::uint32_t group, double weight) {
        if (FWeight[group] == kUnseen) {
            FWeight[group] = 0;
            FSeen.push_back(group);
        }
        FWeight[group] += weight;
    }
    double Of(std::uint32_t group) const { return FWeight[group] == kUnseen ? 0 : FWeight[group]; }
    // The groups in the order they were first met.
    const std::vector<std::uint32_t>& Seen() const noexcept { return FSeen; }
    void Clear() {
        for (const std::uint32_t group : FSeen) FWeight[group] = kUnseen;
        FSeen.clear();
    }

  private:
    static constexpr double kUnseen = -1;  // no weight is negative
    std::vector<double> FWeight;
    std::vector<std::uint32_t> FSeen;
};

// Moves nodes between groups, each node starting alone; true when some node moved.
bool MoveNodes(const TGraph& graph, std::vector<std::uint32_t>& group) {
    const std::uint32_t nodes = graph.Nodes();
    const double total = graph.TotalDegree;
    group.resize(nodes);
    std::vector<double> groupDegree(graph.Degree);
    for (std::uint32_t a = 0; a < nodes; ++a) group[a] = a;
    TGroupWeights weights(nodes);
    bool movedAny = false;
    for (;;) {
        double gain = 0;
        for (std::uint32_t a = 0; a < nodes; ++a) {
            const std::uint32_t own = group[a];
            const double degree = graph.Degree[a];
            for (std::size_t e = graph.Start[a]; e < graph.Start[a + 1]; ++e) {
                if (graph.To[e] != a) weights.Add(group[graph.To[e]], graph.Weight[e]);
            }
            groupDegree[own] -= degree;
            const double stay = weights.Of(own) - groupDegree[own] * degree / total;
            std::uint32_t best = own;
            double bestGain = stay;
            for (const std::uint32_t other : weights.Seen()) {
                const double otherGain = weights.Of(other) - groupDegree[other] * degree / total;
                if (otherGain > bestGain) {
                    best = other;
                    bestGain = otherGain;
                }
            }
            groupDegree[best] += degree;
            weights.Clear();
            if (best == own) continue;
            group[a] = best;
            gain += 2 * (bestGain - stay) / total;
            movedAny = true;
        }
        if (gain < kLeastGain) return movedAny;
    }
}

// Numbers the groups 0, 1, ... in the order of their first node; returns how many there are.
std::uint32_t Renumber(std::vector<std::uint32_t>& group) {
    std::vector<std::uint32_t> number(group.size(), UINT32_MAX);
    std::uint32_t count = 0;
    for (std::uint32_t& g : group) {
        if (number[g] == UINT32_MAX) number[g] = count++;
        g = number[g];
    }
    return count;
}

// The graph whose nodes are the groups, the weight between two groups the sum of the weights
// between their nodes.
TGraph GroupGraph(const TGraph& graph, const std::vector<std::uint32_t>& group,
                  std::uint32_t groups) {
    std::vector<std::size_t> memberStart(std::size_t{groups} + 1, 0);
    for (const std::uint32_t g : group) ++memberStart[g + 1];
    for (std::uint32_t g = 0; g < groups; ++g) memberStart[g + 1] += memberStart[g];
    std::vector<std::uint32_t> members(group.size());
    std::vector<std::size_t> next(memberStart.begin(), memberStart.end() - 1);
    for (std::uint32_t a = 0; a < graph.Nodes(); ++a) members[next[group[a]]++] = a;

    TGraph grouped;
    grouped.Start.reserve(std::size_t{groups} + 1);
    grouped.Start.push_back(0);
    grouped.Degree.assign(groups, 0);
    grouped.TotalDegree = graph.TotalDegree;
    TGroupWeights weights(groups);
    for (std::uint32_t g = 0; g < groups; ++g) {
        for (std::size_t m = memberStart[g]; m < memberStart[g + 1]; ++m) {
            const std::uint32_t a = members[m];
            for (std::size_t e = graph.Start[a]; e < graph.Start[a + 1]; ++e) {
                weights.Add(group[graph.To[e]], graph.Weight[e]);
            }
            grouped.Degree[g] += graph.Degree[a];
        }
        for (const std::uint32_t other : weights.Seen()) {
            grouped.To.push_back(other);
            grouped.Weight.push_back(weights.Of(other));
        }
        weights.Clear();
        grouped.Start.push_back(grouped.To.size());
    }
    return grouped;
}

}  // namespace

std::vector<std::uint32_t> LouvainGroups(std::uint32_t nodes, const WeightedEdges& edges) {
    TGraph graph = GraphOf(nodes, edges);
    std::vector<std::uint32_t> result(nodes);
    for (std::uint32_t a = 0; a < nodes; ++a) result[a] = a;
    std::vector<std::uint32_t> group;
    while (MoveNodes(graph, group)) {
        const std::uint32_t groups = Renumber(group);
        for (std::uint32_t& g : result) g = group[g];
        graph = GroupGraph(graph, group, groups);
    }
    return result;
}

double Modularity(std::uint32_t nodes, const std::vector<WeightedEdge>& edges,
                  const std::vector<std::uint32_t>& groups) {
    std::vector<double> inner(nodes, 0);
    std::vector<double> degree(nodes, 0);
    double total = 0;
    for (const WeightedEdge& edge : edges) {
        degree[groups[edge.A]] += edge.Weight;
        degree[groups[edge.B]] += edge.Weight;
        if (groups[edge.A] == groups[edge.B]) inner[groups[edge.A]] += 2 * edge.Weight;
        total += 2 * edge.Weight;
    }
    if (total == 0) return 0;
    double modularity = 0;
    for (std::uint32_t g = 0; g < nodes; ++g) {
        modularity += inner[g] / total - (degree[g] / total) * (degree[g] / total);
    }
    return modularity;
}

}  // namespace orbitrelle
