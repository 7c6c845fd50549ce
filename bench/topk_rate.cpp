// The top-K kernel's rate against the work the data holds. For each side (users, then items) it
// counts the multiply-adds the similarities need, half the sum over the features of their
// squared popularity (each pair of entities once), times the lists of the K best, and prints the
// achieved multiply-adds a second per processor beside a plain dense dot-product loop on the same
// processors, and the processor seconds beside the wall seconds. Run it under taskset to pick the
// processors.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lists/TRatingList.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/ParallelFor.h"
#include "sims/TRatings.h"
#include "sims/TSimilarityRows.h"
#include "sims/TopNeighbours.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor seconds of the process so far, user and system.
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Half the sum of the squared popularities of the features (the columns of byFeature).
double MultiplyAdds(const orbitrelle::TSparseMatrix& byFeature) {
    double sum = 0;
    for (int k = 0; k < byFeature.outerSize(); ++k) {
        const double popularity = byFeature.outerIndexPtr()[k + 1] - byFeature.outerIndexPtr()[k];
        sum += popularity * popularity;
    }
    return sum / 2;
}

// Multiply-adds a second of dot products over two vectors that stay near the processor, eight
// sums at a time as a compiler without reassociation can keep them; on every processor.
double DenseRate() {
    constexpr std::size_t kLength = 2048;
    constexpr int kRounds = 100000;
    const unsigned processors = orbitrelle::AvailableProcessors();
    std::vector<double> results(processors);
    const Clock::time_point start = Clock::now();
    orbitrelle::ParallelFor(processors, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            std::vector<double> a(kLength), b(kLength);
            for (std::size_t i = 0; i < kLength; ++i) {
                a[i] = 1.0 + 1e-9 * static_cast<double>(i);
                b[i] = 1.0 - 1e-9 * static_cast<double>(i);
            }
            double total = 0;
            for (int round = 0; round < kRounds; ++round) {
                double s[8] = {};
                for (std::size_t i = 0; i < kLength; i += 8)
                    for (std::size_t k = 0; k < 8; ++k) s[k] += a[i + k] * b[i + k];
                total += s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + s[7];
                a[static_cast<std::size_t>(round) % kLength] += total * 1e-30;
            }
            results[p] = total;
        }
    });
    const double seconds = SecondsSince(start);
    double check = 0;
    for (const double r : results) check += r;
    if (check == 0) std::fprintf(stderr, "(dense check %g)\n", check);
    return static_cast<double>(kLength) * kRounds * processors / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5) {
        std::fprintf(
            stderr,
            "topk_rate RATINGLIST [TOP] [users|items|both|none] [cosine|pearson|jaccard]\n");
        return 1;
    }
    try {
        const std::string path = argv[1];
        orbitrelle::TTopChoice choice;
        choice.Top = argc > 2 ? std::atoi(argv[2]) : 20;
        const std::string sides = argc > 3 ? argv[3] : "both";
        const orbitrelle::TMeasure measure =
            orbitrelle::MeasureNamed(argc > 4 ? argv[4] : "cosine");
        const unsigned processors = orbitrelle::AvailableProcessors();

        Clock::time_point start = Clock::now();
        const orbitrelle::TByteBuffer bytes = orbitrelle::ReadWholeFile(path);
        const double readSeconds = SecondsSince(start);
        start = Clock::now();
        const orbitrelle::TRatings ratings(orbitrelle::TRatingList(bytes.View(), path));
        std::printf("processors %u  reading %.3f s  loading %.3f s\n", processors, readSeconds,
                    SecondsSince(start));

        const struct {
            const char* Name;
            const orbitrelle::TSparseMatrix& ByFeature;
            const orbitrelle::TSparseMatrix& ByEntity;
        } sideList[] = {{"users", ratings.ByItem(), ratings.ByUser()},
                        {"items", ratings.ByUser(), ratings.ByItem()}};
        for (const auto& side : sideList) {
            if (sides != "both" && sides != side.Name) continue;
            const orbitrelle::TSimilarityRows rows(measure, orbitrelle::TUndefined::Empty,
                                                   side.ByFeature, side.ByEntity);
            const double work = MultiplyAdds(side.ByFeature);
            start = Clock::now();
            const double processorStart = ProcessorSeconds();
            const orbitrelle::TTopLists lists = orbitrelle::TopNeighbours(rows, choice, nullptr);
            const double seconds = SecondsSince(start);
            const double processorSeconds = ProcessorSeconds() - processorStart;
            const double pairs = 0.5 * rows.Count() * (rows.Count() - 1.0);
            std::printf(
                "%s  %d entities  %.3f G multiply-adds  %.3f G pairs  %.3f s  %.3f G/s a "
                "processor  (%zu listed)  %.3f processor s\n",
                side.Name, rows.Count(), work / 1e9, pairs / 1e9, seconds,
                work / seconds / processors / 1e9, lists.Neighbours.size(), processorSeconds);
        }
        std::printf("dense dot products  %.3f G/s a processor\n", DenseRate() / processors / 1e9);
    } catch (const orbitrelle::Exception& error) {
        std::fprintf(stderr, "topk_rate: %s\n", error.what());
        return 1;
    }
    return 0;
}
