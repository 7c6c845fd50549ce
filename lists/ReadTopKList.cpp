/*
 * Reads lists of similar pairs, each line naming two nodes of one kind and their similarity, into
 * node numbers and values. One ReadTopKList works on the file's text through TRowReader, the other
 * on columns already parsed; both check the header first, then the rows in order, then repeated
 * pairs, so a bad row is reported before any repeat. Row errors are raised without a place and
 * gain file and line in the callers' catch blocks. TopKListInputCheck puts the same header and row
 * checks behind a yes or no per line, without looking for repeats.
 */
#include "lists/ReadTopKList.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "lists/ListFields.h"
#include "lists/TListLineCheck.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/Locale.h"
#include "platform/TextEncoding.h"

namespace orbitrelle {

namespace {

// Turns one data line into two node numbers and a value. It holds nodes by reference and kind as a
// view, so what they refer to must outlive it, and its buffers are reused from line to line, so
// one reader serves one line at a time.
class TRowReader {
  public:
    TRowReader(const TIdList& nodes, std::string_view kind)
        : FNodes(nodes),
          FKind(kind),
          FDecimal(DecimalSeparator()),
          FSplitter(TListSeparator::Comma) {}

    // The similarity of a row, or raises the line's error (without its context).
    TListedSimilarity Read(std::string_view line) {
        std::string_view fields[3];
        const int count = FSplitter.Split(line, [&](int index, std::string_view text) {
            // A quoted field lives in the splitter's buffer only until the next field.
            if (index < 3) fields[index] = FOwned[index].assign(text);
            return true;
        });
        // Must come before the count: an open quote swallows the commas after it, so "u1,u2,0.5
        // would be reported as a line of one field.
        if (FSplitter.UnclosedField() >= 0)
            throw Exception(UnclosedQuote(FSplitter.UnclosedField() + 1));
        if (count != 3)
            throw Exception("The line has " + FieldCount(count) +
                            ", but a similarity list names a, b and their similarity on every "
                            "line.");
        const std::string names[] = {"the " + std::string(FKind), "the other " + std::string(FKind),
                                     "the similarity"};
        for (int k = 0; k < 3; ++k) {
            if (fields[k].empty())
                throw Exception("Field " + std::to_string(k + 1) + " (" + names[k] + ") is empty.");
        }
        int ends[2];
        for (int k = 0; k < 2; ++k) {
            ends[k] = FNodes.Find(fields[k]);
            if (ends[k] < 0)
                throw Exception("Field " + std::to_string(k + 1) + " (" + names[k] + ") " +
                                Quoted(fields[k]) + " is not among the " + std::string(FKind) +
                                "s of the ratings.");
        }
        double value = 0;
        // Where the decimal separator is a comma, the similarity has to be quoted, as an unquoted
        // 0,5 already makes the line four fields long.
        if (!TryStrToFloat(fields[2], FDecimal, value))
            throw Exception("Field 3 (the similarity) " + Quoted(fields[2]) + " is not a number.");
        // Compares node numbers, so it has to wait until both names are found.
        if (ends[0] == ends[1])
            throw Exception("The line pairs the " + std::string(FKind) + " " + Quoted(fields[0]) +
                            " with itself.");
        return {static_cast<std::uint32_t>(ends[0]), static_cast<std::uint32_t>(ends[1]), value};
    }

  private:
    const TIdList& FNodes;
    std::string_view FKind;
    char FDecimal;
    TListFieldSplitter FSplitter;
    std::string FOwned[3];
};

struct THeader {
    int Fields = 0;
    std::string First;
    std::string Third;
};

// Fields keeps the full count, and Third stays empty when the line has fewer than three. The
// fields are copied, since their views end with the call.
THeader ReadHeader(std::string_view line) {
    THeader header;
    TListFieldSplitter splitter(TListSeparator::Comma);
    header.Fields = splitter.Split(line, [&](int index, std::string_view field) {
        if (index == 0) header.First = field;
        if (index == 2) header.Third = field;
        return true;
    });
    return header;
}

// Raises the error (without its context) of a first line that is no header of kind's list.
void CheckHeader(std::string_view line, std::string_view kind) {
    const THeader header = ReadHeader(line);
    if (header.Fields != 3)
        throw Exception("The first line has " + FieldCount(header.Fields) +
                        ", but a similarity list starts with a header of three: a, b and "
                        "similarity (a similarity matrix is read without --lists).");
    double value = 0;
    if (TryStrToFloat(header.Third, DecimalSeparator(), value))
        throw Exception("The first line holds a similarity (" + Quoted(header.Third) +
                        "), but a similarity list starts with a header of three fields: a, "
                        "b and similarity.");
    // A header of orbitrelle-sims names the kind of its nodes first.
    for (const std::string_view other : {"user", "item"}) {
        // Only the exact words user and item are judged: for the users' list a first field of item
        // is refused, while another name, such as a, passes.
        if (header.First == other && other != kind)
            throw Exception("The header names the " + std::string(other) +
                            "s' list (its first field is " + Quoted(header.First) +
                            "), but the file stands where the " + std::string(kind) +
                            "s' list goes: the users' list comes first, then the items'.");
    }
}

// CheckHeader with the file and line 1 in the error's context.
void CheckHeaderLine(std::string_view line, std::string_view kind, const std::string& fileName) {
    try {
        CheckHeader(line, kind);
    } catch (Exception& error) {
        error.Context().File = fileName;
        error.Context().Line = 1;
        throw;
    }
}

// Raises the error of a pair listed twice, at the first second line; lines[k] is row k's.
void RefuseRepeatedPairs(const std::vector<TListedSimilarity>& listed,
                         const std::vector<std::uint32_t>& lines, const TIdList& nodes,
                         std::string_view kind, const std::string& fileName) {
    // Sorting row numbers leaves listed in file order and brings equal pairs next to each other,
    // the earlier row first. From and To are compared as they stand, so a,b and b,a are different
    // pairs.
    std::vector<std::uint32_t> order(listed.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const TListedSimilarity& x = listed[a];
        const TListedSimilarity& y = listed[b];
        if (x.From != y.From) return x.From < y.From;
        if (x.To != y.To) return x.To < y.To;
        return a < b;
    });
    std::size_t repeat = listed.size();
    // The first row of a group of equals is no candidate, and the smallest candidate wins. With
    // one pair on rows 1, 4 and 7 and another on 2 and 3, the candidates are 4, 7 and 3, and
    // repeat ends as 3.
    for (std::size_t k = 1; k < order.size(); ++k) {
        const TListedSimilarity& x = listed[order[k - 1]];
        const TListedSimilarity& y = listed[order[k]];
        if (x.From == y.From && x.To == y.To && (repeat == listed.size() || order[k] < repeat))
            repeat = order[k];
    }
    if (repeat < listed.size()) {
        const TListedSimilarity& pair = listed[repeat];
        std::uint32_t first = repeat;
        for (std::uint32_t k = 0; k < repeat; ++k)
            if (listed[k].From == pair.From && listed[k].To == pair.To) {
                first = k;
                break;
            }
        const std::string node = "the " + std::string(kind) + " ";
        throw LineError("The pair of " + node + Quoted(nodes[static_cast<int>(pair.From)]) +
                            " and " + node + Quoted(nodes[static_cast<int>(pair.To)]) +
                            " stands on line " + std::to_string(lines[first]) + " already.",
                        fileName, lines[repeat]);
    }
}

}  // namespace

// Only the first line is read: its third field decides, and a header of more or fewer than three
// fields gives nothing.
std::optional<TTopListMaking> TopKListMaking(std::string_view text) {
    std::size_t pos = 0;
    const THeader header = ReadHeader(NextLine(text, pos));
    if (header.Fields != 3) return std::nullopt;
    return TopListMakingOf(header.Third);
}

std::vector<TListedSimilarity> ReadTopKList(std::string_view text, const TIdList& nodes,
                                            std::string_view kind, const std::string& fileName) {
    // The mark goes first, or it would stick to the header's first field and hide the word user or
    // item. The check for an empty text must come before NextLine, which needs at least one byte.
    text = SkipByteOrderMark(text);
    RefuseNulBytes(text, fileName);
    if (text.empty())
        throw LineError(
            "The file is empty, but a similarity list starts with a header of three "
            "fields: a, b and similarity.",
            fileName, 0);
    std::size_t pos = 0;
    CheckHeaderLine(NextLine(text, pos), kind, fileName);

    std::vector<TListedSimilarity> listed;
    std::vector<std::uint32_t> lines;
    TRowReader reader(nodes, kind);
    for (std::size_t line = 2; pos < text.size(); ++line) {
        const std::string_view row = NextLine(text, pos);
        if (row.empty()) continue;
        try {
            listed.push_back(reader.Read(row));
        } catch (Exception& error) {
            error.Context().File = fileName;
            error.Context().Line = static_cast<int>(line);
            throw;
        }
        lines.push_back(static_cast<std::uint32_t>(line));
    }

    RefuseRepeatedPairs(listed, lines, nodes, kind, fileName);
    return listed;
}

std::vector<TListedSimilarity> ReadTopKList(std::string_view header, const TListColumns& columns,
                                            const TIdList& nodes, std::string_view kind,
                                            const std::string& fileName) {
    CheckHeaderLine(header, kind, fileName);
    const std::string names[] = {"the " + std::string(kind), "the other " + std::string(kind),
                                 "the similarity"};
    const std::span<const std::string> ids[] = {columns.From, columns.To};
    // The node of each name, looked up once: -2 not yet, -1 none.
    std::vector<int> nodeOf[] = {std::vector<int>(columns.From.size(), -2),
                                 std::vector<int>(columns.To.size(), -2)};
    const std::size_t rows = columns.Values.size();
    std::vector<TListedSimilarity> listed;
    std::vector<std::uint32_t> lines;
    listed.reserve(rows);
    lines.reserve(rows);
    for (std::size_t k = 0; k < rows; ++k) {
        const auto line = static_cast<std::uint32_t>(k + 2);
        const int codes[] = {columns.FromOf[k], columns.ToOf[k]};
        const double value = columns.Values[k];
        try {
            // Comes first because a negative code, cast to an unsigned index below, would reach
            // far outside nodeOf.
            for (int f = 0; f < 3; ++f) {
                if (f < 2 ? codes[f] < 0 : std::isnan(value))
                    throw Exception("Field " + std::to_string(f + 1) + " (" + names[f] +
                                    ") is empty.");
            }
            int ends[2];
            for (int f = 0; f < 2; ++f) {
                const auto code = static_cast<std::size_t>(codes[f]);
                // A reference, so that the result is stored: a name that 1000 rows share in one
                // column is searched once.
                int& node = nodeOf[f][code];
                if (node == -2) node = nodes.Find(ids[f][code]);
                if (node < 0)
                    throw Exception("Field " + std::to_string(f + 1) + " (" + names[f] + ") " +
                                    Quoted(ids[f][code]) + " is not among the " +
                                    std::string(kind) + "s of the ratings.");
                ends[f] = node;
            }
            if (std::isinf(value))
                throw Exception("Field 3 (the similarity) " + Quoted(value > 0 ? "inf" : "-inf") +
                                " is not a number.");
            if (ends[0] == ends[1])
                throw Exception("The line pairs the " + std::string(kind) + " " +
                                Quoted(ids[0][static_cast<std::size_t>(codes[0])]) +
                                " with itself.");
            listed.push_back(
                {static_cast<std::uint32_t>(ends[0]), static_cast<std::uint32_t>(ends[1]), value});
        } catch (Exception& error) {
            error.Context().File = fileName;
            error.Context().Line = static_cast<int>(line);
            throw;
        }
        lines.push_back(line);
    }
    RefuseRepeatedPairs(listed, lines, nodes, kind, fileName);
    return listed;
}

// The function made here returns true for a line that would be refused. Its copies share one
// reader, which still refers to nodes, so nodes must outlive the check.
std::unique_ptr<TInputCheck> TopKListInputCheck(const TIdList& nodes, std::string_view kind) {
    return std::make_unique<TListLineCheck>([reader = std::make_shared<TRowReader>(nodes, kind),
                                             kind](std::string_view line, std::size_t number) {
        // A blank line is passed over as in ReadTopKList, except as the first, where it counts as
        // one field and fails the header check.
        if (number != 1 && line.empty()) return false;
        try {
            if (number == 1)
                CheckHeader(line, kind);
            else
                reader->Read(line);
        } catch (const Exception&) {
            return true;
        }
        return false;
    });
}

}  // namespace orbitrelle
