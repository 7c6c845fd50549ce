#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lists/TRatingList.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/ParallelFor.h"
#include "platform/TStringList.h"
#include "program/ProgramRun.h"
#include "python/module/ReleasedRun.h"
#include "python/module/Topics.h"
#include "sims/MergeTopLists.h"
#include "sims/TSimilarityRows.h"
#include "sims/TopNeighbours.h"
#include "sims/WriteTopList.h"

namespace orbitrelle::python {

namespace py = pybind11;

namespace {

using TDoubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using TInts = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;

template <typename T, typename Allocator>
py::array_t<T> ArrayOf(const std::vector<T, Allocator>& values) {
    py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), array.mutable_data());
    return array;
}

template <typename T>
std::span<const T> SpanOf(const py::array_t<T, py::array::c_style | py::array::forcecast>& array) {
    return {array.data(), static_cast<std::size_t>(array.size())};
}

// work() on a thread of its own, which starts no others, without Python's lock; errors reach
// Python as the module words them.
template <typename Work>
void RunAlone(Work&& work) {
    TReleasedRun run{py::none()};
    run.Run([&] {
        const TWorkAlone alone;
        work();
    });
}

// A block of entities: entity e's ratings are features[starts[e] .. starts[e + 1]) with values
// alongside, the features ascending (a feature is a rated item of a user, or a rating user of an
// item, by its number in the whole set).
struct TBlock {
    std::span<const std::int32_t> Starts, Features;
    std::span<const double> Values;

    int Count() const noexcept { return static_cast<int>(Starts.size()) - 1; }
};

TBlock BlockOf(const TInts& starts, const TInts& features, const TDoubles& values) {
    const TBlock block{SpanOf(starts), SpanOf(features), SpanOf(values)};
    if (block.Starts.empty() || block.Starts.front() != 0 ||
        static_cast<std::size_t>(block.Starts.back()) != block.Features.size() ||
        block.Features.size() != block.Values.size() ||
        !std::is_sorted(block.Starts.begin(), block.Starts.end()))
        throw py::value_error("a block's starts, features and values do not agree");
    return block;
}

// The ratings of the blocks' entities, first's then second's, as the similarities read them:
// features x entities and its transpose, the features renumbered in their order to those rated.
struct TUnion {
    TSparseMatrix ByEntity, ByFeature;
};

// The place of each rated feature among those rated, in their order, for the features of both
// blocks: by a table over the features' numbers while it is small beside the ratings, else by
// the sorted features.
class TFeatureRanks {
  public:
    TFeatureRanks(const TBlock& first, const std::optional<TBlock>& second) {
        std::int32_t most = -1;
        const auto scan = [&](const TBlock& block) {
            for (const std::int32_t f : block.Features) {
                if (f < 0) throw py::value_error("a block's feature is negative");
                most = std::max(most, f);
            }
        };
        scan(first);
        if (second) scan(*second);
        const std::size_t ratings = first.Features.size() + (second ? second->Features.size() : 0);
        if (static_cast<std::size_t>(most) + 1 <= 4 * ratings + 1024) {
            FTable.assign(static_cast<std::size_t>(most) + 1, 0);
            const auto mark = [&](const TBlock& block) {
                for (const std::int32_t f : block.Features) FTable[static_cast<std::size_t>(f)] = 1;
            };
            mark(first);
            if (second) mark(*second);
            for (std::int32_t& place : FTable) {
                const std::int32_t rated = place;
                place = FRated;
                FRated += rated;
            }
            return;
        }
        FSorted.assign(first.Features.begin(), first.Features.end());
        if (second) FSorted.insert(FSorted.end(), second->Features.begin(), second->Features.end());
        std::sort(FSorted.begin(), FSorted.end());
        FSorted.erase(std::unique(FSorted.begin(), FSorted.end()), FSorted.end());
        FRated = static_cast<std::int32_t>(FSorted.size());
    }

    int Rated() const noexcept { return FRated; }
    std::int32_t operator()(std::int32_t feature) const {
        if (!FTable.empty()) return FTable[static_cast<std::size_t>(feature)];
        return static_cast<std::int32_t>(std::lower_bound(FSorted.begin(), FSorted.end(), feature) -
                                         FSorted.begin());
    }

  private:
    std::vector<std::int32_t> FTable, FSorted;
    std::int32_t FRated = 0;
};

// Written straight into the matrix's own arrays: a task's memory is the blocks and the two
// matrices, nothing more.
TUnion UnionOf(const TBlock& first, const std::optional<TBlock>& second) {
    const TFeatureRanks rank(first, second);
    const int entities = first.Count() + (second ? second->Count() : 0);
    const std::size_t ratings = first.Features.size() + (second ? second->Features.size() : 0);
    TUnion result;
    result.ByEntity.resize(rank.Rated(), entities);
    result.ByEntity.resizeNonZeros(static_cast<Eigen::Index>(ratings));
    int* const starts = result.ByEntity.outerIndexPtr();
    int* const features = result.ByEntity.innerIndexPtr();
    double* const values = result.ByEntity.valuePtr();
    int entity = 0;
    std::size_t at = 0;
    const auto add = [&](const TBlock& block) {
        for (int e = 0; e < block.Count(); ++e, ++entity) {
            starts[entity] = static_cast<int>(at);
            const auto begin = static_cast<std::size_t>(block.Starts[static_cast<std::size_t>(e)]);
            const auto end =
                static_cast<std::size_t>(block.Starts[static_cast<std::size_t>(e) + 1]);
            for (std::size_t k = begin; k < end; ++k, ++at) {
                if (k > begin && block.Features[k] <= block.Features[k - 1])
                    throw py::value_error("a block's features are not ascending");
                features[at] = rank(block.Features[k]);
                values[at] = block.Values[k];
            }
        }
    };
    add(first);
    if (second) add(*second);
    starts[entities] = static_cast<int>(at);
    result.ByFeature = result.ByEntity.transpose();
    return result;
}

py::tuple TablesOf(const TTopLists& lists, int firstEntity, int entities, int neighbourOffset) {
    std::vector<std::int32_t> owners, neighbours;
    std::vector<double> values;
    for (int e = firstEntity; e < firstEntity + entities; ++e)
        for (const TNeighbour& n : lists.Of(e)) {
            owners.push_back(e - firstEntity);
            neighbours.push_back(n.Index - neighbourOffset);
            values.push_back(n.Value);
        }
    return py::make_tuple(ArrayOf(owners), ArrayOf(neighbours), ArrayOf(values));
}

// The lists of first's entities among second's and of second's among first's (without second,
// of first's among themselves): each a tuple (owners, neighbours, values), the owner and the
// neighbour by their places in their blocks.
py::tuple BlockTopLists(const TInts& firstStarts, const TInts& firstFeatures,
                        const TDoubles& firstValues, std::optional<TInts> secondStarts,
                        std::optional<TInts> secondFeatures, std::optional<TDoubles> secondValues,
                        const std::string& measureName, int top, std::optional<double> above) {
    const TMeasure measure = MeasureNamed(measureName);
    if (top < 1)
        throw py::value_error("top " + std::to_string(top) +
                              " is not a whole number from 1 to 2147483647");
    const TBlock first = BlockOf(firstStarts, firstFeatures, firstValues);
    std::optional<TBlock> second;
    if (secondStarts || secondFeatures || secondValues) {
        if (!secondStarts || !secondFeatures || !secondValues)
            throw py::value_error("a second block needs its starts, features and values");
        second = BlockOf(*secondStarts, *secondFeatures, *secondValues);
    }
    const int split = second ? first.Count() : 0;
    const int entities = first.Count() + (second ? second->Count() : 0);
    TTopLists lists;
    lists.Starts.assign(static_cast<std::size_t>(entities) + 1, 0);
    RunAlone([&] {
        InStep("", "out of memory while computing the similarities of two blocks", [&] {
            const TUnion ratings = UnionOf(first, second);
            // Two entities at least: one has no pair.
            if (entities < 2 || (second && second->Count() == 0)) return;
            const TSimilarityRows rows(measure, TUndefined::Empty, ratings.ByFeature,
                                       ratings.ByEntity);
            lists = TopNeighbours(rows, TTopChoice{top, above}, nullptr, kTopTileRows, split);
        });
    });
    if (!second) return py::make_tuple(TablesOf(lists, 0, first.Count(), 0));
    return py::make_tuple(TablesOf(lists, 0, first.Count(), split),
                          TablesOf(lists, split, second->Count(), 0));
}

// The lists of entities 0 .. entities - 1 from the candidates (owners[k], neighbours[k],
// values[k]), each its top best, in the program's order: (owners, neighbours, values).
py::tuple MergeLists(int entities, const TInts& owners, const TInts& neighbours,
                     const TDoubles& values, int top) {
    if (owners.size() != neighbours.size() || owners.size() != values.size())
        throw py::value_error("the owners, neighbours and values differ in length");
    const std::span<const std::int32_t> owner = SpanOf(owners);
    if (std::any_of(owner.begin(), owner.end(), [&](int e) { return e < 0 || e >= entities; }))
        throw py::value_error("an owner lies outside the entities");
    if (top < 1)
        throw py::value_error("top " + std::to_string(top) +
                              " is not a whole number from 1 to 2147483647");
    TTopLists merged;
    RunAlone([&] {
        std::vector<TNeighbour> candidates(owner.size());
        for (std::size_t k = 0; k < owner.size(); ++k)
            candidates[k] = {values.data()[k], neighbours.data()[k]};
        merged = MergeTopLists(entities, owner, candidates, top);
    });
    return TablesOf(merged, 0, entities, 0);
}

// A rating list's bytes read as the similarity program reads them: (users, items, user_of,
// item_of, values), the names in the order of their first appearance, the ratings by user. The
// bytes are the lines of fileName from its line firstLine (1-based) on, which errors name.
py::tuple ReadRatingList(const py::bytes& text, const std::string& fileName, int firstLine) {
    const std::string_view bytes = text;
    std::optional<TRatingList> list;
    RunAlone([&] {
        list = InStep(fileName, "out of memory while loading " + Quoted(fileName), [&] {
            try {
                return TRatingList(bytes, fileName);
            } catch (Exception& error) {
                if (error.Context().Line > 0) error.Context().Line += firstLine - 1;
                throw;
            }
        });
    });
    const auto names = [](const TIdList& ids) {
        py::list result;
        for (int k = 0; k < ids.Count(); ++k)
            result.append(py::bytes(ids[k].data(), ids[k].size()));
        return result;
    };
    const TCompressedRows& rows = list->ByUser();
    std::vector<std::int32_t> userOf(rows.Indices.size());
    for (int u = 0; u < rows.Rows(); ++u)
        std::fill(userOf.begin() + rows.Starts[static_cast<std::size_t>(u)],
                  userOf.begin() + rows.Starts[static_cast<std::size_t>(u) + 1], u);
    return py::make_tuple(names(list->Users()), names(list->Items()), ArrayOf(userOf),
                          ArrayOf(rows.Indices), ArrayOf(rows.Values));
}

TTopLists ListsOf(int entities, const py::tuple& table) {
    const TInts owners = table[0].cast<TInts>();
    const TInts neighbours = table[1].cast<TInts>();
    const TDoubles values = table[2].cast<TDoubles>();
    TTopLists lists;
    lists.Starts.assign(static_cast<std::size_t>(entities) + 1, 0);
    const std::span<const std::int32_t> owner = SpanOf(owners);
    if (owners.size() != neighbours.size() || owners.size() != values.size() ||
        !std::is_sorted(owner.begin(), owner.end()) ||
        std::any_of(owner.begin(), owner.end(), [&](int e) { return e < 0 || e >= entities; }) ||
        std::any_of(neighbours.data(), neighbours.data() + neighbours.size(),
                    [&](int n) { return n < 0 || n >= entities; }))
        throw py::value_error("a list's owners, neighbours and values do not agree");
    for (const std::int32_t e : owner) ++lists.Starts[static_cast<std::size_t>(e) + 1];
    for (std::size_t e = 0; e < static_cast<std::size_t>(entities); ++e)
        lists.Starts[e + 1] += lists.Starts[e];
    lists.Neighbours.resize(owner.size());
    for (std::size_t k = 0; k < owner.size(); ++k)
        lists.Neighbours[k] = {values.data()[k], neighbours.data()[k]};
    return lists;
}

// Both top list files as the similarity program writes them: all or nothing, in the program's
// number format with digits (0: the shortest that reads back) and the locale's separator.
void WriteTopFiles(const std::string& usersPath, const std::string& itemsPath,
                   const std::vector<std::string>& users, const std::vector<std::string>& items,
                   const py::tuple& userLists, const py::tuple& itemLists,
                   const std::string& measureName, int digits) {
    const TMeasure measure = MeasureNamed(measureName);
    TStringList userNames, itemNames;
    for (const std::string& name : users) userNames.Add(name);
    for (const std::string& name : items) itemNames.Add(name);
    const TTopLists userTop = ListsOf(static_cast<int>(users.size()), userLists);
    const TTopLists itemTop = ListsOf(static_cast<int>(items.size()), itemLists);
    TReleasedRun run{py::none()};
    run.Run([&] {
        InStep("", "out of memory while saving the similarity files", [&] {
            TFileWriter usersFile(usersPath);
            TFileWriter itemsFile(itemsPath);
            WriteTopLines(usersFile, userTop, userNames, "user", measure, digits,
                          DecimalSeparator());
            WriteTopLines(itemsFile, itemTop, itemNames, "item", measure, digits,
                          DecimalSeparator());
            usersFile.Finish();
            itemsFile.Finish();
            CommitBoth(usersFile, itemsFile);
        });
    });
}

}  // namespace

void BindBlocks(py::module_& module) {
    module.def("read_rating_list", &ReadRatingList, py::arg("text"), py::arg("file_name"),
               py::arg("first_line") = 1);
    module.def("block_top_lists", &BlockTopLists, py::arg("first_starts"),
               py::arg("first_features"), py::arg("first_values"),
               py::arg("second_starts").none(true), py::arg("second_features").none(true),
               py::arg("second_values").none(true), py::arg("measure"), py::arg("top"),
               py::arg("above") = py::none());
    module.def("merge_top_lists", &MergeLists, py::arg("entities"), py::arg("owners"),
               py::arg("neighbours"), py::arg("values"), py::arg("top"));
    module.def("write_top_lists", &WriteTopFiles, py::arg("users_path"), py::arg("items_path"),
               py::arg("users"), py::arg("items"), py::arg("user_lists"), py::arg("item_lists"),
               py::arg("measure"), py::arg("digits"));
}

}  // namespace orbitrelle::python
