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

}  // namespace orbitrelle
