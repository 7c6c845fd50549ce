#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lists/ListFields.h"
#include "lists/TIdList.h"
#include "platform/TInputCheck.h"
#include "platform/TLargeAllocator.h"

namespace orbitrelle {

// Ratings in compressed rows: row r's entries are Indices[Starts[r] .. Starts[r + 1]), in
// ascending order, with Values alongside.
struct TCompressedRows {
    std::vector<int> Starts;  // rows + 1 offsets
    TLargeVector<int> Indices;
    TLargeVector<double> Values;

    int Rows() const noexcept { return Starts.empty() ? 0 : static_cast<int>(Starts.size()) - 1; }
    std::span<const int> IndicesOf(int row) const noexcept;
    std::span<const double> ValuesOf(int row) const noexcept;
};

// Rating rows as a host holds them, in columns: row k names the user Users[UserOf[k]] and the
// item Items[ItemOf[k]] and gives the value Values[k]; a code below 0 is a missing id, a NaN
// value a missing value. REQUIRES: the three columns of one length, every code below its names.
struct TRatingColumns {
    std::span<const std::string> Users;
    std::span<const std::string> Items;
    std::span<const int> UserOf;
    std::span<const int> ItemOf;
    std::span<const double> Values;
};

// A rating list: one rating a line, user, item, value, any further fields ignored. The fields
// are apart by commas, tabs or "::", whichever DetectSeparator finds in the first line (comma
// fields may be quoted); the first line is a header when its first three fields are names
// (IsColumnName in the source: "userId", "rating"; not "N/A", "nan", "3,5"), else it is data
// like any other line. A byte order mark is skipped. Blank lines are passed over. Values are read
// by the number syntax with the locale's decimal separator. Users and items are numbered in the
// order of their first appearance, ids compared exactly as written, so the same text always gives
// the same numbering.
//
// Memory grows with the ratings (24 bytes a rating once read, at most 32 while reading) and
// never with users x items. Every step runs side by side: the lines are parsed in chunks, one a
// processor, each numbering its own ids; the chunks' ids are merged by hash into the order of
// first appearance; then the ratings are placed by user, each user's sorted by item, and
// transposed. Time is a pass over the text on every processor plus a sort of each user's
// ratings.
//
// Raises Exception with the file and, where it is about a line, the 1-based line in its
// context; of several bad lines, the first:
//   "The line holds a NUL byte."
//   "Field N opens a quote that the line does not close."
//   "The line has N field(s), but a rating needs three: user, item and value."
//   "Field 2 (the item) is empty: a rating list names a user, an item and a value on every
//    line." (or field 1, the user, or field 3, the value)
//   "Field 3 (the value) \"text\" is not a number."
//   "The pair of user \"u\" and item \"i\" stands on line N already." (at its second line)
//   "The file holds a header and no rating (its fields are names, not values)." (at the
//    header)
//   "The file holds no rating." (no line: an empty file)
// and std::bad_alloc when memory runs out.
class TRatingList {
  public:
    // text: the bytes of the list; fileName names it in errors.
    TRatingList(std::string_view text, const std::string& fileName);
    // The ratings of the list that holds a header and then the rows, one a line (row k on line
    // k + 2): the same numbering, and of the errors above the same, a missing field or a value
    // that is no number (an infinity) being what its empty or "inf" field is. Nothing is parsed:
    // time is a pass over the rows plus the sort of each user's ratings.
    TRatingList(const TRatingColumns& columns, const std::string& fileName);
    TRatingList(TRatingList&&) noexcept = default;
    TRatingList& operator=(TRatingList&&) noexcept = default;
    TRatingList(const TRatingList&) = delete;
    TRatingList& operator=(const TRatingList&) = delete;

    // The check that rules out, as it comes, the input of a list that no regular file holds: at
    // its first NUL byte or its first line that errs (platform/TInputCheck.h).
    static std::unique_ptr<TInputCheck> InputCheck();

    const TIdList& Users() const noexcept { return FUsers; }
    const TIdList& Items() const noexcept { return FItems; }
    std::size_t RatingCount() const noexcept { return FByUser.Indices.size(); }
    TListSeparator Separator() const noexcept { return FSeparator; }
    bool HasHeader() const noexcept { return FHasHeader; }

    // Row u: user u's ratings by item number, so sums over a user's ratings run in the items'
    // order, as over a row of the users x items matrix that lists users and items in the same
    // order.
    const TCompressedRows& ByUser() const noexcept { return FByUser; }
    // Row k: item k's ratings by user number (the transpose).
    const TCompressedRows& ByItem() const noexcept { return FByItem; }

  private:
    TIdList FUsers;
    TIdList FItems;
    TCompressedRows FByUser;
    TCompressedRows FByItem;
    TListSeparator FSeparator = TListSeparator::Comma;
    bool FHasHeader = false;
};

}  // namespace orbitrelle
