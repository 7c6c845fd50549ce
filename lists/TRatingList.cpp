#include "lists/TRatingList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#include "lists/TListLineCheck.h"
#include "platform/AsciiCase.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/Locale.h"
#include "platform/ParallelFor.h"
#include "platform/TFirstError.h"
#include "platform/TextEncoding.h"
#include "platform/TextHash.h"

namespace orbitrelle {

namespace {

constexpr const char* kFieldNames[] = {"the user", "the item", "the value"};
// Chunks smaller than this are not worth a thread.
constexpr std::size_t kLeastChunkBytes = std::size_t{1} << 20;

// The three fields of a rating line, or raises the line's error (without its context).
struct TFields {
    // Views into the line or, for quoted fields, into buffers that a later quoted field
    // overwrites, so they are good only until the next line is split.
    std::string_view User, Item, Value;
    bool UserQuoted = false, ItemQuoted = false;
};

void SplitRating(std::string_view line, TListFieldSplitter& splitter, TFields& fields,
                 std::string& userBuffer, std::string& itemBuffer) {
    const int count = splitter.Split(line, [&](int index, std::string_view text) {
        // A quoted field lives in the splitter's buffer only until the next field.
        if (index == 0) {
            fields.UserQuoted =
                text.data() < line.data() || text.data() >= line.data() + line.size();
            if (fields.UserQuoted)
                fields.User = userBuffer.assign(text);
            else
                fields.User = text;
        } else if (index == 1) {
            fields.ItemQuoted =
                text.data() < line.data() || text.data() >= line.data() + line.size();
            if (fields.ItemQuoted)
                fields.Item = itemBuffer.assign(text);
            else
                fields.Item = text;
        } else {
            fields.Value = text;
        }
        return index < 2;
    });
    if (splitter.UnclosedField() >= 0) throw Exception(UnclosedQuote(splitter.UnclosedField() + 1));
    if (count < 3)
        throw Exception("The line has " + FieldCount(count) +
                        ", but a rating needs three: user, item and value.");
    const std::string_view parts[] = {fields.User, fields.Item, fields.Value};
    for (int k = 0; k < 3; ++k) {
        if (parts[k].empty())
            throw Exception("Field " + std::to_string(k + 1) + " (" + kFieldNames[k] +
                            ") is empty: a rating list names a user, an item and a value on "
                            "every line.");
    }
}

double ReadValue(std::string_view text, char separator) {
    double value = 0;
    if (!TryStrToFloat(text, separator, value))
        throw Exception("Field 3 (the value) " + Quoted(text) + " is not a number.");
    return value;
}

// Whether a field of the first line names a column, as a header's fields do: a word that starts
// with a letter (or "_", or any byte of a UTF-8 letter) and holds only letters, digits, spaces
// and "_-.()", and is no spelling of a missing or non-finite number. Anything else on the first
// line is data, so that a value such as "N/A", "nan" or "3,5" there is refused as on any line.
bool IsColumnName(std::string_view field) {
    const auto isLetter = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    };
    if (field.empty() || !isLetter(static_cast<unsigned char>(field[0]))) return false;
    for (const char c : field) {
        const auto b = static_cast<unsigned char>(c);
        if (!isLetter(b) && !(b >= '0' && b <= '9') &&
            std::string_view(" -.()").find(c) == std::string_view::npos)
            return false;
    }
    for (const std::string_view missing : {"nan", "inf", "infinity", "na", "null", "none"})
        if (SameTextAscii(field, missing)) return false;
    return true;
}

// Whether the first line that is not blank is a header: its first three fields are names.
bool IsHeader(std::string_view first, TListSeparator separator) {
    TListFieldSplitter splitter(separator);
    bool names = true;
    // Further fields, often empty in copies of the public sets, do not count.
    const int count = splitter.Split(first, [&](int index, std::string_view field) {
        names = names && IsColumnName(field);
        return names && index < 2;
    });
    return names && count >= 3 && splitter.UnclosedField() < 0;
}

// The value of id when it is a whole number below limit written the one way such a number is
// (digits, no leading zero), else -1: each such text stands for one value and each value for
// one text, so a table by value tells ids apart as exactly as one by text.
long SmallDecimal(std::string_view id, long limit) {
    if (id.empty() || id.size() > 9 || (id[0] == '0' && id.size() > 1)) return -1;
    long value = 0;
    for (const char c : id) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value < limit ? value : -1;
}

// Ids met in a chunk, numbered in the order of their first appearance there. A quoted id is
// kept in Owned, since the line holds it only with its quotes. Most lists number their users
// and items: those ids below Limit are found by value in a table that grows to the largest met,
// the others by a hash.
struct TLocalIds {
    std::unordered_map<std::string_view, int, TTextHash> Numbers;
    std::vector<int> ByValue;  // 1 + the number of the id of each value, or 0
    long Limit = 0;
    std::vector<std::string_view> Ids;
    // A deque, because adding at its end leaves the earlier strings where they are, and Numbers
    // and Ids hold views of them. A vector would move them when it grows.
    std::deque<std::string> Owned;

    int Number(std::string_view id, bool quoted) {
        const long value = SmallDecimal(id, Limit);
        if (value >= 0) {
            const auto v = static_cast<std::size_t>(value);
            if (v >= ByValue.size())
                ByValue.resize(std::min(static_cast<std::size_t>(Limit), 2 * v + 1024), 0);
            int& slot = ByValue[v];
            if (slot == 0) slot = Append(id, quoted) + 1;
            return slot - 1;
        }
        const auto found = Numbers.find(id);
        if (found != Numbers.end()) return found->second;
        const int number = Append(id, quoted);
        Numbers.emplace(Ids.back(), number);
        return number;
    }
    int Append(std::string_view id, bool quoted) {
        if (quoted) id = Owned.emplace_back(id);
        Ids.push_back(id);
        return static_cast<int>(Ids.size()) - 1;
    }
};

// The ratings of a run of whole lines, in line order, by the chunk's own numbers.
struct TChunk {
    std::size_t Begin = 0, End = 0;  // bytes of the text
    std::size_t Lines = 0;           // lines read (up to the bad one)
    std::size_t ErrorLine = 0;       // 0-based in the chunk, when the chunk has the error
    TLargeVector<int> Users, Items;
    TLargeVector<double> Values;
    // The ratings that blank lines stand before, one for each blank line, so that rating k
    // stands on line k + (the blank lines before it) of the chunk.
    std::vector<std::uint32_t> BlanksBefore;
    TLocalIds UserIds, ItemIds;
};

void ParseChunk(std::string_view text, TListSeparator separator, char decimal, TChunk& chunk) {
    TListFieldSplitter splitter(separator);
    TFields fields;
    std::string userBuffer, itemBuffer;
    std::string_view lastUser;
    int lastUserNumber = -1;
    const std::string_view body = text.substr(0, chunk.End);
    // A rating a line break, or more (lines that a lone CR breaks) as they come.
    const auto breaks = static_cast<std::size_t>(
        std::count(body.begin() + static_cast<std::ptrdiff_t>(chunk.Begin), body.end(), '\n'));
    chunk.Users.reserve(breaks + 1);
    chunk.Items.reserve(breaks + 1);
    chunk.Values.reserve(breaks + 1);
    for (std::size_t pos = chunk.Begin; pos < chunk.End; ++chunk.Lines) {
        const std::string_view line = NextLine(body, pos);
        if (line.empty()) {
            chunk.BlanksBefore.push_back(static_cast<std::uint32_t>(chunk.Users.size()));
            continue;
        }
        try {
            SplitRating(line, splitter, fields, userBuffer, itemBuffer);
            const double value = ReadValue(fields.Value, decimal);
            // A user's ratings mostly stand together: the last user is checked first.
            int user = lastUserNumber;
            if (fields.UserQuoted || lastUserNumber < 0 || fields.User != lastUser) {
                user = chunk.UserIds.Number(fields.User, fields.UserQuoted);
                lastUser = fields.User;
                lastUserNumber = fields.UserQuoted ? -1 : user;
            }
            chunk.Users.push_back(user);
            chunk.Items.push_back(chunk.ItemIds.Number(fields.Item, fields.ItemQuoted));
            chunk.Values.push_back(value);
        } catch (...) {
            chunk.ErrorLine = chunk.Lines;
            throw;
        }
    }
}

// Cuts body [begin, text.size()) into chunks of whole lines, one for each processor
// (ParallelFor shares them out in fixed ranges, and each chunk adds its ids to the merge).
std::vector<TChunk> Chunks(std::string_view text, std::size_t begin) {
    const std::size_t size = text.size() - begin;
    const std::size_t wanted = AvailableProcessors();
    const std::size_t bytes = std::max(kLeastChunkBytes, size / wanted + 1);
    std::vector<TChunk> chunks;
    while (begin < text.size()) {
        std::size_t end = begin + std::min(bytes, text.size() - begin);
        if (end < text.size()) {
            const void* lf = std::memchr(text.data() + end, '\n', text.size() - end);
            end = lf == nullptr
                      ? text.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
        }
        TChunk& chunk = chunks.emplace_back();
        chunk.Begin = begin;
        chunk.End = end;
        // At most a number for every 16 bytes of the chunk: ids past that take the hash.
        chunk.UserIds.Limit = chunk.ItemIds.Limit =
            static_cast<long>(std::max<std::size_t>((end - begin) / 16, std::size_t{1} << 16));
        begin = end;
    }
    return chunks;
}

// Frees a container's memory (assigning {} would keep it).
template <typename Container>
void Release(Container& container) {
    Container().swap(container);
}

struct TEntry {
    int Item;
    std::uint32_t Line;  // 1-based
    double Value;
};

// Raises the error of text's first NUL byte, if any: looked for side by side, and the line
// found by the serial pass only when there is one.
void RefuseNulBytesSideBySide(std::string_view text, const std::string& fileName) {
    const std::size_t pieces = (text.size() + kLeastChunkBytes - 1) / kLeastChunkBytes;
    std::vector<char> found(pieces, 0);
    ParallelFor(pieces, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            const std::string_view piece = text.substr(p * kLeastChunkBytes, kLeastChunkBytes);
            found[p] = std::memchr(piece.data(), '\0', piece.size()) != nullptr;
        }
    });
    if (std::find(found.begin(), found.end(), 1) != found.end()) RefuseNulBytes(text, fileName);
}

// The ids of every chunk in turn (chunk 0's in their order, then chunk 1's, ..) numbered in the
// order of their first appearance over all chunks, and added to list in that order. The ids are
// shared out by hash among tables side by side, each meeting its ids in the chunks' order, so
// that each table finds where each of its ids first stands; the first appearances are then
// numbered chunk by chunk. Ids that are small decimals are told apart by value, which spares
// the tables a look at the text. Returns the number of each id of chunk c at offsets[c] + its
// number in the chunk.
std::vector<int> MergeIds(const std::vector<const std::vector<std::string_view>*>& chunkIds,
                          const std::vector<std::size_t>& offsets, TIdList& list) {
    const std::size_t chunks = chunkIds.size();
    const std::size_t total = offsets[chunks];
    const auto idAt = [&](std::size_t flat) {
        const auto c = static_cast<std::size_t>(
            std::upper_bound(offsets.begin(), offsets.end(), flat) - offsets.begin() - 1);
        return (*chunkIds[c])[flat - offsets[c]];
    };
    std::vector<std::uint64_t> hashes(total);
    std::vector<int> values(total);  // the value of a small decimal, else -1
    ParallelFor(chunks, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            for (std::size_t k = 0; k < chunkIds[c]->size(); ++k) {
                const std::string_view id = (*chunkIds[c])[k];
                hashes[offsets[c] + k] = TextHash(id);
                values[offsets[c] + k] = static_cast<int>(SmallDecimal(id, 1000000000));
            }
        }
    });
    // The high half of a hash picks the table, the low half the slot in it.
    const std::size_t tables =
        std::clamp<std::size_t>(total / (kStepsPerThread / 4), 1, AvailableProcessors());
    const auto tableOf = [&](std::uint64_t hash) {
        return static_cast<std::size_t>(((hash >> 32) * tables) >> 32);
    };
    std::vector<std::size_t> first(total);  // where the id at each place first stands
    ParallelFor(tables, 1, [&](std::size_t begin, std::size_t end) {
        struct TSlot {
            std::uint64_t Hash = 0;
            std::size_t Flat = std::numeric_limits<std::size_t>::max();  // none: a free slot
            int Value = -1;
        };
        for (std::size_t t = begin; t < end; ++t) {
            std::size_t count = 0;
            for (const std::uint64_t hash : hashes) count += tableOf(hash) == t;
            std::size_t size = 64;
            while (size < 2 * count) size *= 2;
            std::vector<TSlot> slots(size);
            for (std::size_t flat = 0; flat < total; ++flat) {
                const std::uint64_t hash = hashes[flat];
                if (tableOf(hash) != t) continue;
                const int value = values[flat];
                for (std::size_t s = hash & (size - 1);; s = (s + 1) & (size - 1)) {
                    TSlot& slot = slots[s];
                    if (slot.Flat == std::numeric_limits<std::size_t>::max()) {
                        slot = {hash, flat, value};
                        first[flat] = flat;
                        break;
                    }
                    if (slot.Hash == hash &&
                        (value >= 0 || slot.Value >= 0 ? value == slot.Value
                                                       : idAt(slot.Flat) == idAt(flat))) {
                        first[flat] = slot.Flat;
                        break;
                    }
                }
            }
        }
    });
    Release(values);
    // The numbers of the first appearances, then of the others, chunks side by side.
    std::vector<int> numbers(total);
    std::vector<std::size_t> news(chunks + 1, 0);  // first appearances before each chunk
    std::vector<std::size_t> newBytes(chunks, 0);
    ParallelFor(chunks, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            for (std::size_t k = 0; k < chunkIds[c]->size(); ++k) {
                if (first[offsets[c] + k] != offsets[c] + k) continue;
                ++news[c + 1];
                newBytes[c] += (*chunkIds[c])[k].size();
            }
        }
    });
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < chunks; ++c) {
        news[c + 1] += news[c];
        bytes += newBytes[c];
    }
    const auto base = static_cast<std::size_t>(list.Count());
    ParallelFor(chunks, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            auto next = static_cast<int>(base + news[c]);
            for (std::size_t flat = offsets[c]; flat < offsets[c + 1]; ++flat)
                if (first[flat] == flat) numbers[flat] = next++;
        }
    });
    ParallelFor(total, kStepsPerThread, [&](std::size_t begin, std::size_t end) {
        for (std::size_t flat = begin; flat < end; ++flat)
            if (first[flat] != flat) numbers[flat] = numbers[first[flat]];
    });
    list.Reserve(news[chunks], bytes);
    for (std::size_t c = 0; c < chunks; ++c) {
        for (std::size_t k = 0; k < chunkIds[c]->size(); ++k) {
            const std::size_t flat = offsets[c] + k;
            if (first[flat] == flat) list.AddNew((*chunkIds[c])[k], hashes[flat]);
        }
    }
    return numbers;
}

// The row starts of keys rows filled from parts side by side: count(part, counts) adds each
// entry of the part to counts[its key], then place(part, next) puts each at next[its key]++.
// A key's entries keep the parts' order and their order within a part. Takes a number for each
// key of each part: callers keep parts * keys within the entries.
template <typename Count, typename Place>
std::vector<int> PlaceByKey(std::size_t parts, std::size_t keys, const Count& count,
                            const Place& place) {
    std::vector<std::vector<int>> counts(parts);
    ParallelFor(parts, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            counts[r].assign(keys, 0);
            count(r, counts[r]);
        }
    });
    std::vector<int> starts(keys + 1, 0);
    for (std::size_t i = 0; i < keys; ++i) {
        int at = starts[i];
        for (std::size_t r = 0; r < parts; ++r) {
            const int n = counts[r][i];
            counts[r][i] = at;  // from here on: where part r's next entry of key i goes
            at += n;
        }
        starts[i + 1] = at;
    }
    ParallelFor(parts, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) place(r, counts[r]);
    });
    return starts;
}

struct TRepeat {
    std::uint32_t Line = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t Earlier = 0;
    int User = 0, Item = 0;
};

// Range r of n of rows' users: users with about as many ratings as each other range.
std::pair<std::size_t, std::size_t> UsersOf(const TCompressedRows& byUser, std::size_t r,
                                            std::size_t n) {
    const std::size_t users = byUser.Starts.size() - 1;
    const auto ratings = static_cast<std::size_t>(byUser.Starts.back());
    const auto firstOf = [&](std::size_t k) {
        const auto at = static_cast<int>(ratings * k / n);
        return static_cast<std::size_t>(
            std::lower_bound(byUser.Starts.begin(), byUser.Starts.end() - 1, at) -
            byUser.Starts.begin());
    };
    return {firstOf(r), r + 1 == n ? users : firstOf(r + 1)};
}

// A few ranges of users for each processor.
std::size_t UserRanges() { return AvailableProcessors() + 1; }

// Sorts each user's entries (user u's at byUser.Starts[u] ..) by item, a repeated pair's lines
// in their order, and puts them in byUser's rows, side by side; returns the repeated pair whose
// later line comes first (Line the largest value: none).
TRepeat SortEachUser(TLargeVector<TEntry>& entries, TCompressedRows& byUser) {
    const std::size_t ratings = entries.size();
    const std::size_t ranges = UserRanges();
    byUser.Indices.resize(ratings);
    byUser.Values.resize(ratings);
    std::vector<TRepeat> repeats(ranges);
    ParallelFor(ranges, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            TRepeat& repeat = repeats[r];
            for (auto [u, last] = UsersOf(byUser, r, ranges); u < last; ++u) {
                TEntry* const from = entries.data() + byUser.Starts[u];
                TEntry* const to = entries.data() + byUser.Starts[u + 1];
                std::sort(from, to, [](const TEntry& a, const TEntry& b) {
                    return a.Item != b.Item ? a.Item < b.Item : a.Line < b.Line;
                });
                for (const TEntry* it = from; it + 1 < to; ++it) {
                    if (it[1].Item == it->Item && it[1].Line < repeat.Line)
                        repeat = {it[1].Line, it->Line, static_cast<int>(u), it->Item};
                }
                for (auto k = static_cast<std::size_t>(byUser.Starts[u]);
                     const TEntry& e : std::span<const TEntry>(from, to)) {
                    byUser.Indices[k] = e.Item;
                    byUser.Values[k++] = e.Value;
                }
            }
        }
    });
    return *std::min_element(repeats.begin(), repeats.end(),
                             [](const TRepeat& a, const TRepeat& b) { return a.Line < b.Line; });
}

// Raises the repeated pair's error when there is one and it comes before errorLine.
void RefuseRepeat(const TRepeat& repeat, std::size_t errorLine, const TIdList& users,
                  const TIdList& items, const std::string& fileName) {
    if (repeat.Line != std::numeric_limits<std::uint32_t>::max() && repeat.Line < errorLine)
        throw LineError("The pair of user " + Quoted(users[repeat.User]) + " and item " +
                            Quoted(items[repeat.Item]) + " stands on line " +
                            std::to_string(repeat.Earlier) + " already.",
                        fileName, repeat.Line);
}

// byItem as the transpose of byUser, on every processor, each a range of users: it counts the
// ratings of every item in its range, and the counts of the ranges before it say where its
// ratings of an item go, so each item's users stay in their order.
void Transpose(const TCompressedRows& byUser, std::size_t items, TCompressedRows& byItem) {
    const auto ratings = static_cast<std::size_t>(byUser.Starts.back());
    // The counts of the ranges take at most a number a rating.
    const std::size_t parts =
        std::clamp<std::size_t>(ratings / std::max<std::size_t>(items, 1), 1, UserRanges());
    byItem.Indices.resize(ratings);
    byItem.Values.resize(ratings);
    byItem.Starts = PlaceByKey(
        parts, items,
        [&](std::size_t r, std::vector<int>& counts) {
            const auto [first, last] = UsersOf(byUser, r, parts);
            for (auto k = static_cast<std::size_t>(byUser.Starts[first]);
                 k < static_cast<std::size_t>(byUser.Starts[last]); ++k)
                ++counts[static_cast<std::size_t>(byUser.Indices[k])];
        },
        [&](std::size_t r, std::vector<int>& next) {
            for (auto [u, last] = UsersOf(byUser, r, parts); u < last; ++u) {
                for (auto k = static_cast<std::size_t>(byUser.Starts[u]);
                     k < static_cast<std::size_t>(byUser.Starts[u + 1]); ++k) {
                    const auto at = static_cast<std::size_t>(
                        next[static_cast<std::size_t>(byUser.Indices[k])]++);
                    byItem.Indices[at] = static_cast<int>(u);
                    byItem.Values[at] = byUser.Values[k];
                }
            }
        });
}

}  // namespace

// Row r takes the places Starts[r] up to, not including, Starts[r + 1]. With Starts {0, 2, 2, 5}
// row 1 is empty and row 2 has three entries. Starts has one element more than there are rows, so
// the last row needs no special case.
std::span<const int> TCompressedRows::IndicesOf(int row) const noexcept {
    const auto r = static_cast<std::size_t>(row);
    return {Indices.data() + Starts[r], static_cast<std::size_t>(Starts[r + 1] - Starts[r])};
}

std::span<const double> TCompressedRows::ValuesOf(int row) const noexcept {
    const auto r = static_cast<std::size_t>(row);
    return {Values.data() + Starts[r], static_cast<std::size_t>(Starts[r + 1] - Starts[r])};
}

TRatingList::TRatingList(std::string_view text, const std::string& fileName) {
    text = SkipByteOrderMark(text);
    RefuseNulBytesSideBySide(text, fileName);
    const char decimal = DecimalSeparator();

    // The first line that is not blank says the separator, and whether it is a header.
    std::size_t pos = 0;
    std::size_t firstLines = 0;  // lines before the chunks
    std::string_view first;
    while (pos < text.size() && first.empty()) {
        first = NextLine(text, pos);
        ++firstLines;
    }
    if (first.empty()) throw LineError("The file holds no rating.", fileName, 0);
    FSeparator = DetectSeparator(first, false);
    FHasHeader = IsHeader(first, FSeparator);
    const std::size_t bodyBegin =
        FHasHeader ? pos : static_cast<std::size_t>(first.data() - text.data());
    if (!FHasHeader) --firstLines;
    std::vector<TChunk> chunks = Chunks(text, bodyBegin);
    TFirstError firstError;
    ParallelFor(chunks.size(), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            try {
                ParseChunk(text, FSeparator, decimal, chunks[c]);
            } catch (...) {
                firstError.Keep(c);
            }
        }
    });
    // Chunks after the first bad one play no part.
    const std::size_t used =
        std::min(chunks.size(),
                 firstError.Index() == TFirstError::kNone ? chunks.size() : firstError.Index() + 1);
    std::vector<std::size_t> firstLine(used);  // 1-based number of each chunk's first line
    for (std::size_t c = 0, line = firstLines + 1; c < used; ++c) {
        firstLine[c] = line;
        line += chunks[c].Lines;
    }

    // Global numbers in the order of first appearance: chunk after chunk, each in its order.
    std::vector<std::size_t> userOffsets(used + 1, 0), itemOffsets(used + 1, 0);
    std::vector<const std::vector<std::string_view>*> userIds(used), itemIds(used);
    std::size_t ratings = 0;
    for (std::size_t c = 0; c < used; ++c) {
        userIds[c] = &chunks[c].UserIds.Ids;
        itemIds[c] = &chunks[c].ItemIds.Ids;
        userOffsets[c + 1] = userOffsets[c] + userIds[c]->size();
        itemOffsets[c + 1] = itemOffsets[c] + itemIds[c]->size();
        ratings += chunks[c].Users.size();
    }
    if (ratings > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw LineError("The file holds more than 2147483647 ratings.", fileName, 0);
    const std::vector<int> userNumbers = MergeIds(userIds, userOffsets, FUsers);
    const std::vector<int> itemNumbers = MergeIds(itemIds, itemOffsets, FItems);
    for (std::size_t c = 0; c < used; ++c) {
        Release(chunks[c].UserIds.Numbers);
        Release(chunks[c].UserIds.ByValue);
        Release(chunks[c].ItemIds.Numbers);
        Release(chunks[c].ItemIds.ByValue);
    }

    // Each user's ratings in line order, then sorted by item: a repeated pair stands next to
    // its first appearance. Runs of chunks side by side, as many as keep their counts within
    // the ratings.
    const auto users = static_cast<std::size_t>(FUsers.Count());
    const std::size_t ranges = UserRanges();
    const std::size_t runs =
        std::clamp<std::size_t>(ratings / std::max<std::size_t>(users, 1), 1,
                                std::max<std::size_t>(std::min(used, ranges), 1));
    const auto chunksOf = [&](std::size_t run) {
        return std::pair{used * run / runs, used * (run + 1) / runs};
    };
    TLargeVector<TEntry> entries;
    entries.resize(ratings);
    FByUser.Starts = PlaceByKey(
        runs, users,
        [&](std::size_t run, std::vector<int>& counts) {
            for (auto [c, last] = chunksOf(run); c < last; ++c) {
                const int* const numbers = userNumbers.data() + userOffsets[c];
                for (int& user : chunks[c].Users) {
                    user = numbers[user];
                    ++counts[static_cast<std::size_t>(user)];
                }
            }
        },
        [&](std::size_t run, std::vector<int>& next) {
            for (auto [c, last] = chunksOf(run); c < last; ++c) {
                TChunk& chunk = chunks[c];
                const int* const numbers = itemNumbers.data() + itemOffsets[c];
                std::size_t line = firstLine[c];
                auto blank = chunk.BlanksBefore.begin();
                for (std::size_t k = 0; k < chunk.Users.size(); ++k, ++line) {
                    for (; blank != chunk.BlanksBefore.end() && *blank == k; ++blank) ++line;
                    const auto at =
                        static_cast<std::size_t>(next[static_cast<std::size_t>(chunk.Users[k])]++);
                    entries[at] = {numbers[chunk.Items[k]], static_cast<std::uint32_t>(line),
                                   chunk.Values[k]};
                }
                Release(chunk.Users);
                Release(chunk.Items);
                Release(chunk.Values);
                Release(chunk.BlanksBefore);
            }
        });
    const TRepeat repeat = SortEachUser(entries, FByUser);
    const std::size_t errorLine = firstError.Index() == TFirstError::kNone
                                      ? std::numeric_limits<std::size_t>::max()
                                      : firstLine[used - 1] + chunks[used - 1].ErrorLine;
    RefuseRepeat(repeat, errorLine, FUsers, FItems, fileName);
    try {
        firstError.Raise();
    } catch (Exception& error) {
        error.Context().File = fileName;
        error.Context().Line = static_cast<int>(errorLine);
        throw;
    }
    if (ratings == 0 && FHasHeader) {
        // Told apart from an empty file: the line may have been meant as a rating.
        throw LineError(
            "The file holds a header and no rating (its fields are names, not "
            "values).",
            fileName, firstLines);
    }
    if (ratings == 0) throw LineError("The file holds no rating.", fileName, 0);

    Release(entries);
    Transpose(FByUser, static_cast<std::size_t>(FItems.Count()), FByItem);
}

TRatingList::TRatingList(const TRatingColumns& columns, const std::string& fileName)
    : FHasHeader(true) {
    const std::size_t rows = columns.Values.size();
    if (rows > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw LineError("The file holds more than 2147483647 ratings.", fileName, 0);
    // The header stands on line 1.
    const auto lineOf = [](std::size_t row) { return static_cast<std::uint32_t>(row + 2); };

    // Ids numbered as they first appear, each code once; the rows up to the first that errs.
    std::vector<int> userNumber(columns.Users.size(), -1);
    std::vector<int> itemNumber(columns.Items.size(), -1);
    std::vector<int> starts(1, 0);
    std::size_t used = 0;
    std::string error;
    for (; used < rows; ++used) {
        const int user = columns.UserOf[used];
        const int item = columns.ItemOf[used];
        const double value = columns.Values[used];
        const int empty = user < 0 ? 1 : item < 0 ? 2 : std::isnan(value) ? 3 : 0;
        if (empty != 0) {
            error = "Field " + std::to_string(empty) + " (" + kFieldNames[empty - 1] +
                    ") is empty: a rating list names a user, an item and a value on every line.";
            break;
        }
        if (std::isinf(value)) {
            error =
                "Field 3 (the value) " + Quoted(value > 0 ? "inf" : "-inf") + " is not a number.";
            break;
        }
        int& u = userNumber[static_cast<std::size_t>(user)];
        if (u < 0) u = FUsers.Add(columns.Users[static_cast<std::size_t>(user)]);
        int& i = itemNumber[static_cast<std::size_t>(item)];
        if (i < 0) i = FItems.Add(columns.Items[static_cast<std::size_t>(item)]);
        if (static_cast<std::size_t>(u) + 1 == starts.size()) starts.push_back(0);
        ++starts[static_cast<std::size_t>(u) + 1];
    }
    const std::size_t users = starts.size() - 1;
    for (std::size_t u = 0; u < users; ++u) starts[u + 1] += starts[u];
    FByUser.Starts = std::move(starts);

    TLargeVector<TEntry> entries;
    entries.resize(used);
    {
        std::vector<int> next(FByUser.Starts.begin(), FByUser.Starts.end() - 1);
        for (std::size_t k = 0; k < used; ++k) {
            const int u = userNumber[static_cast<std::size_t>(columns.UserOf[k])];
            const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(u)]++);
            entries[at] = {itemNumber[static_cast<std::size_t>(columns.ItemOf[k])], lineOf(k),
                           columns.Values[k]};
        }
    }
    const TRepeat repeat = SortEachUser(entries, FByUser);
    const std::size_t errorLine =
        error.empty() ? std::numeric_limits<std::size_t>::max() : lineOf(used);
    RefuseRepeat(repeat, errorLine, FUsers, FItems, fileName);
    if (!error.empty()) throw LineError(error, fileName, errorLine);
    if (used == 0)
        throw LineError("The file holds a header and no rating (its fields are names, not values).",
                        fileName, 1);
    Release(entries);
    Transpose(FByUser, static_cast<std::size_t>(FItems.Count()), FByItem);
}

std::unique_ptr<TInputCheck> TRatingList::InputCheck() {
    struct TState {
        bool Started = false;
        TListFieldSplitter Splitter{TListSeparator::Comma};
        TFields Fields;
        std::string User, Item;
        char Decimal = DecimalSeparator();
    };
    return std::make_unique<TListLineCheck>(
        [state = std::make_shared<TState>()](std::string_view line, std::size_t) {
            if (line.empty()) return false;
            if (!state->Started) {
                state->Started = true;
                const TListSeparator separator = DetectSeparator(line, false);
                state->Splitter = TListFieldSplitter(separator);
                if (IsHeader(line, separator)) return false;
            }
            try {
                SplitRating(line, state->Splitter, state->Fields, state->User, state->Item);
                ReadValue(state->Fields.Value, state->Decimal);
            } catch (const Exception&) {
                return true;
            }
            return false;
        });
}

}  // namespace orbitrelle
