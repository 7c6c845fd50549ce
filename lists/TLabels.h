#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lists/TIdList.h"
#include "platform/TInputCheck.h"

namespace orbitrelle {

// A label file: one node a line, its id in the first field and its label in the second (as
// MovieLens lists its movies: `movieId,title,genres`), any further fields ignored. The fields
// are apart by "::", tabs, "|" or commas, whichever DetectSeparator finds first in the first
// line; comma fields may be quoted ("American President, The (1995)"), split as the rating
// lists split them, so that an id reads the same in both. A header line is read as any other:
// it labels an id named like its first field. A byte order mark is skipped, blank lines are
// passed over. Labels are kept as their bytes; the writers make UTF-8 of those that are not.
// Memory and time grow with the file.
//
// Raises Exception with the file and the 1-based line in its context:
//   "The line holds a NUL byte."
//   "Field N opens a quote that the line does not close."
//   "The line has 1 field, but a label file names an id and its label on every line."
//   "The id \"i\" stands on line N already."
class TLabels {
  public:
    // text: the bytes of the file; fileName names it in errors.
    TLabels(std::string_view text, const std::string& fileName);
    // The labels of a host's columns, ids[k] labelled labels[k], as the file of those lines
    // (row k on line k + 1) gives them, a repeated id refused as there. REQUIRES: as many
    // labels as ids.
    TLabels(std::span<const std::string> ids, std::span<const std::string> labels,
            const std::string& fileName);
    TLabels(TLabels&&) noexcept = default;
    TLabels& operator=(TLabels&&) noexcept = default;
    TLabels(const TLabels&) = delete;
    TLabels& operator=(const TLabels&) = delete;

    // The check that rules out, as it comes, a label file that no regular file holds: at its
    // first NUL byte or its first line that errs (platform/TInputCheck.h).
    static std::unique_ptr<TInputCheck> InputCheck();

    int Count() const noexcept { return FIds.Count(); }
    // The label of id, or nullptr when the file does not label it. The pointer stays valid
    // while the object lives.
    const std::string* Find(std::string_view id) const noexcept;

  private:
    TIdList FIds;
    std::vector<std::string> FLabels;  // by the ids' numbers
};

}  // namespace orbitrelle
