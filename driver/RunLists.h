#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The graph document that RunLists saves from files of those bytes (no label files), steps 1
// (its end) to 6 written to console; the loading and writing steps' errors as RunLists raises
// them. Memory as RunLists, plus the document's text.
std::string ListsGraphDocument(const TListsInMemory& lists, double threshold, int neighbourLimit,
                               bool showIsolated, bool acceptCutLists, const std::string& graphId,
                               TConsole& console);

}  // namespace orbitrelle
