// Micro-benchmarks of the hot paths, each at several sizes so that the cost per cell shows
// whether a stage stays linear in the cells it touches (benchmark's complexity fit).
// They run on one processor.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "graph/WriteEdgesBetween.h"
#include "graph/WriteEdgesWithin.h"
#include "graph/WriteNodes.h"
#include "platform/Console.h"
#include "platform/Conversions.h"
#include "platform/TStringList.h"
#include "similarity/ApplyNeighbourLimit.h"
#include "similarity/PruneUnconnectedNodes.h"
#include "table/TZytoPrimitiveTable.h"

namespace {

using orbitrelle::TStringList;
using orbitrelle::TZytoPrimitiveTable;

// A square similarity matrix as text lines: clustered values, diagonal 1.
void SimilarityLines(int n, TStringList& lines, unsigned seed = 1) {
    // The seed is fixed for each call, so a given size and seed yield the same matrix on every run
    // and timings can be compared.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> low(0.0, 0.45);
    std::uniform_real_distribution<double> high(0.5, 0.95);
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> values(size * size);
    for (std::size_t i = 0; i < size; ++i) {
        values[i * size + i] = 1;
        for (std::size_t j = i + 1; j < size; ++j) {
            // Only pairs whose indices leave the same remainder by 8 can score high, and about one
            // in four of those does. At n = 1200 a node has 149 such partners, so about 37 high
            // values. The rest stay below 0.45, which leaves a gap up to 0.5.
            const double v = (i % 8 == j % 8 && random() % 4 == 0) ? high(random) : low(random);
            // Each pair is drawn once and written to both cells, which keeps the matrix symmetric.
            values[i * size + j] = v;
            values[j * size + i] = v;
        }
    }
    std::string line = "name";
    // The column names N0, N1, ... repeat as row names below and in DataLines, so tables of the
    // same size can be matched by name.
    for (std::size_t j = 0; j < size; ++j) line += ",N" + std::to_string(j);
    lines.Add(line);
    char number[32];
    for (std::size_t i = 0; i < size; ++i) {
        line = "N" + std::to_string(i);
        for (std::size_t j = 0; j < size; ++j) {
            // The comma is part of the format, so each value joins directly on to the row name or
            // the value before it.
            std::snprintf(number, sizeof number, ",%.6g", values[i * size + j]);
            line += number;
        }
        lines.Add(line);
    }
}

// Users x items ratings with about one cell in twenty rated.
void DataLines(int users, int items, TStringList& lines) {
    std::mt19937 random(2);
    std::string line = "user";
    for (int j = 0; j < items; ++j) line += ",N" + std::to_string(j);
    lines.Add(line);
    for (int i = 0; i < users; ++i) {
        line = "N" + std::to_string(i);
        for (int j = 0; j < items; ++j) {
            // The comma goes in whether or not the item is rated. An unrated cell is therefore an
            // empty field, and each row keeps items + 1 fields.
            line += ',';
            // A second draw picks the rating, a whole number from 1 to 5.
            if (random() % 20 == 0) line += std::to_string(1 + random() % 5);
        }
        lines.Add(line);
    }
}

// The steps that grow with the cells of a square table: n = 300, 600 and 1200 users and items
// (state.range(0)), each twice the last, in milliseconds.
void SidesOfASquareTable(benchmark::internal::Benchmark* sizes) {
    // oN is linear in whatever the benchmark passes to SetComplexityN. Those using these sizes
    // pass n * n, so N is 90,000, 360,000 and 1,440,000: a linear stage takes about four times as
    // long at each step.
    sizes->Arg(300)->Arg(600)->Arg(1200)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

void BM_NumberConversion(benchmark::State& state) {
    const char* fields[] = {"0.123456", "1", "0.5", "-3e-2", "0.987654", "0.000123"};
    double sum = 0;
    for (auto _ : state) {
        for (const char* field : fields) {
            double value = 0;
            orbitrelle::TryStrToFloat(field, '.', value);
            sum += value;
        }
    }
    // Using the sum keeps the compiler from dropping the conversions whose results feed it.
    benchmark::DoNotOptimize(sum);
    // The 6 is the length of fields and has to change with it, or the rate per item is wrong.
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_NumberConversion);

void BM_SplitLine(benchmark::State& state) {
    TStringList lines;
    // The whole n x n matrix is built although one line is split. At 4000 that is 16 million
    // doubles, 128 MB, before timing starts.
    SimilarityLines(static_cast<int>(state.range(0)), lines);
    const TZytoPrimitiveTable table;
    TStringList fields;
    for (auto _ : state) {
        fields.Clear();
        table.SplitLine(lines[1], fields);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitLine)->Arg(1000)->Arg(4000);

void BM_TableFromLines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TStringList lines;
    SimilarityLines(n, lines);
    for (auto _ : state) {
        // The table is local to the loop body, so the time covers its destruction as well as its
        // construction.
        TZytoPrimitiveTable table(lines);
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetComplexityN(state.range(0) * state.range(0));
    // The product starts from the 64-bit iteration count, so it is not computed in int, which n *
    // n * iterations could overflow.
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_TableFromLines)->Apply(SidesOfASquareTable);

void BM_NeighbourLimit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TStringList lines;
    SimilarityLines(n, lines);
    for (auto _ : state) {
        // Each pass gets a newly built table, so none starts from one that an earlier pass has
        // already limited. Building it is left out of the time, but its destruction at the end of
        // the body is counted.
        state.PauseTiming();
        TZytoPrimitiveTable table(lines);
        state.ResumeTiming();
        orbitrelle::ApplyNeighbourLimit(table, 10);
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_NeighbourLimit)->Apply(SidesOfASquareTable);

void BM_Prune(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TStringList userLines;
    TStringList itemLines;
    TStringList dataLines;
    // Different seeds give users and items unrelated similarities, while the names N0 to N(n-1)
    // still match the rows and columns of the ratings.
    SimilarityLines(n, userLines, 3);
    SimilarityLines(n, itemLines, 4);
    DataLines(n, n, dataLines);
    // The ratings are const and built once for all passes; only the two similarity tables are
    // handed over to be changed, so only they are rebuilt.
    const TZytoPrimitiveTable data(dataLines);
    for (auto _ : state) {
        state.PauseTiming();
        TZytoPrimitiveTable users(userLines);
        TZytoPrimitiveTable items(itemLines);
        state.ResumeTiming();
        // A high threshold removes most nodes: the case that must not be quadratic.
        orbitrelle::PruneUnconnectedNodes(users, items, data, 0.9, true);
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_Prune)->Apply(SidesOfASquareTable);

void BM_WriteNodes(benchmark::State& state) {
    TStringList lines;
    SimilarityLines(static_cast<int>(state.range(0)), lines);
    const TZytoPrimitiveTable table(lines);
    std::string console_text;
    for (auto _ : state) {
        TStringList document;
        // Emptying the string on each pass stops console output from piling up over the
        // iterations. It is declared outside the loop and so outlives each console that points to
        // it.
        console_text.clear();
        orbitrelle::TConsole console(&console_text);
        orbitrelle::WriteNodes(document, table, "row_", "#000000", "#ffdddd", "row_image.png", "",
                               console);
    }
    // N is the number of nodes here, not of cells, so the fit shows the cost per node.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteNodes)->Arg(500)->Arg(1000)->Complexity(benchmark::oN);

void BM_WriteEdgesWithin(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TStringList lines;
    SimilarityLines(n, lines);
    const TZytoPrimitiveTable table(lines);
    std::string console_text;
    for (auto _ : state) {
        TStringList document;
        console_text.clear();
        orbitrelle::TConsole console(&console_text);
        // The 0.5 sits at the upper edge of the gap in the generated values, which separates the
        // high pairs from the rest: about 1,400 of the 44,850 pairs at n = 300.
        orbitrelle::WriteEdgesWithin(document, table, 0.5, "row_", "#ff0000", "line", true,
                                     console);
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_WriteEdgesWithin)->Apply(SidesOfASquareTable);

void BM_WriteEdgesBetween(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TStringList userLines;
    TStringList dataLines;
    SimilarityLines(n, userLines);
    // About n * n / 20 cells hold a rating: 4,500 at n = 300 and 72,000 at n = 1200.
    DataLines(n, n, dataLines);
    const TZytoPrimitiveTable users(userLines);
    const TZytoPrimitiveTable data(dataLines);
    std::string console_text;
    for (auto _ : state) {
        TStringList document;
        console_text.clear();
        orbitrelle::TConsole console(&console_text);
        // One table serves as both users and items, which works because rows and columns of the
        // ratings carry the same names.
        orbitrelle::WriteEdgesBetween(document, data, users, users, "row_", "column_", "#bbbbbb",
                                      "line", console);
    }
    state.SetComplexityN(state.range(0) * state.range(0));
}
BENCHMARK(BM_WriteEdgesBetween)->Apply(SidesOfASquareTable);

}  // namespace

// The stages share their rows among threads from some size on; on one processor every size
// runs the same code, so the fit shows the cost per cell.
int main(int argc, char** argv) {
    cpu_set_t one;
    // The set is an uninitialised local, so it must be cleared before a processor is added.
    CPU_ZERO(&one);
    CPU_SET(static_cast<std::size_t>(sched_getcpu()), &one);
    // Process id 0 means the calling thread, and threads it starts later inherit the mask. This
    // has to come before the benchmarks run.
    sched_setaffinity(0, sizeof one, &one);
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv, so whatever is left besides the program
    // name is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
