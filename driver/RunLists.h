#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/ReadTopKList.h"
#include "lists/TIdList.h"
#include "lists/TLabels.h"
#include "lists/TRatingList.h"
#include "lists/TopListHeader.h"
#include "platform/Console.h"

namespace orbitrelle {

// The option that says the ratings are a rating list and the similarities top-K lists.
inline constexpr std::string_view kListsOption = "--lists";

// The run on a rating list and two similarity lists, after the start block: arguments are
// those after kListsOption, six positional (ratings, users' list, items' list, threshold,
// neighbour limit, show) and the options --user-labels FILE, --item-labels FILE and
// --accept-cut-lists anywhere among them. Returns 1 after the usage block for any other
// arguments, else 0 after the seven steps, which write the graph a dense run writes from the
// same data, without ever holding a users x users or users x items matrix. Raises the errors
// that end the run.
int RunLists(const std::vector<std::string>& arguments, TConsole& console);

// One kind's top list as read: its rows, and how it was made where its header says so.
struct TTopListRows {
    std::vector<TListedSimilarity> Rows;
    std::optional<TTopListMaking> Making;
};

// Where the inputs of a lists run come from (files, bytes in memory, a host's columns): the
// rating list, then each kind's top list read against the ids of that kind ("user", "item").
// Each is named in messages by its name (three different names).
struct TListsSources {
    using TTopList = std::function<TTopListRows(const TIdList& nodes, std::string_view kind)>;
    std::string RatingsName;
    std::string UsersName;
    std::string ItemsName;
    std::function<TRatingList()> Ratings;
    TTopList Users;
    TTopList Items;
    // The label files' labels, loaded beside the lists; none where left empty.
    std::string UserLabelsName;
    std::string ItemLabelsName;
    std::function<TLabels()> UserLabels;
    std::function<TLabels()> ItemLabels;
};

// The top list that text holds, as its file is read.
TTopListRows TopListOfText(std::string_view text, const TIdList& nodes, std::string_view kind,
                           const std::string& name);

// A rating list and two similarity lists in memory, as their files would hold them, with the
// names that messages give them in place of file names (three different names).
struct TListsInMemory {
    std::string_view Ratings;
    std::string_view Users;
    std::string_view Items;
    std::string RatingsName;
    std::string UsersName;
    std::string ItemsName;
};

// The sources of those bytes, which must outlive them.
TListsSources ListsOfBytes(const TListsInMemory& lists);

// The graph document that RunLists saves from inputs of those sources, steps 1 (its end) to 6
// written to console; the loading and writing steps' errors as RunLists raises them. Memory as
// RunLists, plus the document's text.
std::string ListsGraphDocument(const TListsSources& sources, double threshold, int neighbourLimit,
                               bool showIsolated, bool acceptCutLists, const std::string& graphId,
                               TConsole& console);

}  // namespace orbitrelle
