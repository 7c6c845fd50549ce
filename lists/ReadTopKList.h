#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lists/TIdList.h"
#include "lists/TopListHeader.h"
#include "platform/TInputCheck.h"
#include "similarity/TSimilarityLists.h"

namespace orbitrelle {

// The rows of a similarity list (as orbitrelle-sims --top writes it): a header line of three
// fields, then one similarity a line, "a,b,similarity", a and b being ids of nodes (quoted
// where they need it), the similarity a number with the locale's decimal separator. Blank lines
// are passed over; the order of the rows does not matter. kind names the nodes in messages
// ("user", "item"); nodes resolves the ids, their numbers becoming From and To.
//
// Raises Exception with fileName and, where it is about a line, the 1-based line in its
// context; of several bad lines, the first:
//   "The file is empty, but a similarity list starts with a header of three fields: a, b and
//    similarity."
//   "The first line has N field(s), but a similarity list starts with a header of three: a, b
//    and similarity (a similarity matrix is read without --lists)."
//   "The first line holds a similarity (\"0.5\"), but a similarity list starts with a header
//    of three fields: a, b and similarity." (its third field is a number)
//   "The header names the items' list (its first field is \"item\"), but the file stands
//    where the users' list goes: the users' list comes first, then the items'." (a header's
//    first field "user" or "item" that is not kind)
//   "The line holds a NUL byte."
//   "The line has N field(s), but a similarity list names a, b and their similarity on every
//    line."
//   "Field 1 (the user) is empty." (or field 2, the other user, or field 3, the similarity)
//   "Field 1 (the user) \"u\" is not among the users of the ratings."
//   "Field 3 (the similarity) \"text\" is not a number."
//   "The line pairs the user \"u\" with itself."
//   "The pair of the user \"u\" and the user \"v\" stands on line N already." (at its second)
// Memory and time grow with the rows (a sort of them for the repeated pairs).
std::vector<TListedSimilarity> ReadTopKList(std::string_view text, const TIdList& nodes,
                                            std::string_view kind, const std::string& fileName);

// Similarity rows as a host holds them, in columns: row k gives the similarity Values[k] of
// From[FromOf[k]] to To[ToOf[k]]; a code below 0 is a missing id, a NaN value a missing value.
// REQUIRES: the three columns of one length, every code below its names.
struct TListColumns {
    std::span<const std::string> From;
    std::span<const std::string> To;
    std::span<const int> FromOf;
    std::span<const int> ToOf;
    std::span<const double> Values;
};

// The rows of the list that the header line and then the rows, one a line (row k on line
// k + 2), make: the same rows and, of the errors above, the same, a missing field or a value
// that is no number (an infinity) being what its empty or "inf" field is. Nothing is parsed.
std::vector<TListedSimilarity> ReadTopKList(std::string_view header, const TListColumns& columns,
                                            const TIdList& nodes, std::string_view kind,
                                            const std::string& fileName);

// How the list was made, as the third field of its header says (TopListMakingOf); nothing for
// a list that another tool wrote, or text that is no list.
std::optional<TTopListMaking> TopKListMaking(std::string_view text);
// The check that rules out, as it comes, a similarity list that no regular file holds: at its
// first NUL byte, a first line that is no header of kind's list, or the first row that errs
// (platform/TInputCheck.h). nodes and kind must live as long as the check.
std::unique_ptr<TInputCheck> TopKListInputCheck(const TIdList& nodes, std::string_view kind);

}  // namespace orbitrelle
