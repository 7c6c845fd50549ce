#include "view/reading/GraphLineReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graph/DocumentFormat.h"
#include "platform/ParallelFor.h"
#include "platform/TextHash.h"
#include "view/reading/EdgeWeight.h"

namespace orbitrelle {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";
constexpr std::string_view kTails[] = {kJoined<kGraphCloseLine, kCrLf, kRootCloseLine, kCrLf>,
                                       kJoined<kGraphCloseLine, kLf, kRootCloseLine, kLf>};
// No edge line is shorter, which bounds the edges a stretch of the document can hold.
constexpr std::string_view kShortestEdgeLine =
    kJoined<kEdgeOpen, kJoiningEdgeTarget, kEdgeLabel, kEdgeWidthAttribute, kEdgeStyleAttribute,
            kEdgeColour, kEdgeClose, kLf>;
constexpr std::uint32_t kNone = UINT32_MAX;

// Bytes searched for line breaks, added once by each reader of a stretch, so that threads do not
// meet on it line by line.
std::atomic<std::uint64_t> gSearched{0};

// Bytes that stand for themselves in an attribute value and in text: printable ASCII but the
// markup characters (an ampersand starts an entity, looked at apart).
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
    for (const char c : {'<', '>', '&', '"'}) plain[static_cast<unsigned char>(c)] = false;
    return plain;
}();

// True when XML reads the value as these very bytes, but for entities (entities is set when
// there is an ampersand): plain ASCII, or UTF-8 of characters that XML allows (no surrogates,
// U+FFFE or U+FFFF, no longer form than needed).
bool IsPlainValue(std::string_view value, bool& entities) {
    const auto* at = reinterpret_cast<const unsigned char*>(value.data());
    const unsigned char* end = at + value.size();
    while (at < end) {
        const unsigned char c = *at;
        if (c < 0x80) {
            if (!kPlainByte[c]) {
                if (c != '&') return false;
                entities = true;
            }
            ++at;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07u;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - at) < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((at[k] & 0xC0) != 0x80) return false;
            code = code << 6 | (at[k] & 0x3Fu);
        }
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            code == 0xFFFE || code == 0xFFFF) {
            return false;
        }
        at += length;
    }
    return true;
}

// Text of spaces alone is no label.
std::string_view LabelText(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos ? std::string_view() : text;
}

// One line, taken apart piece by piece.
class TLine {
  public:
    explicit TLine(std::string_view text) : FRest(text) {}

    bool Take(std::string_view literal) {
        if (!FRest.starts_with(literal)) return false;
        FRest.remove_prefix(literal.size());
        return true;
    }
    // The plain value up to the stop byte, which is left for the next piece; the five predefined
    // entities stand for their characters, and any other reference makes the value not plain.
    bool Value(char stop, std::string_view& value) {
        // Values are short: one pass finds the stop over plain ASCII, the rest is looked at
        // apart.
        std::size_t end = 0;
        bool plain = true;
        for (; end < FRest.size() && FRest[end] != stop; ++end) {
            plain = plain && kPlainByte[static_cast<unsigned char>(FRest[end])];
        }
        if (end == FRest.size()) return false;
        value = FRest.substr(0, end);
        FRest.remove_prefix(end);
        if (plain) return true;
        bool entities = false;
        if (!IsPlainValue(value, entities)) return false;
        return !entities || Decode(value);
    }
    bool AtEnd() const noexcept { return FRest.empty(); }

  private:
    bool Decode(std::string_view& value) {
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        if (FUsed == FDecoded.size()) return false;
        std::string& decoded = FDecoded[FUsed++];
        for (std::size_t at = 0; at < value.size();) {
            if (value[at] != '&') {
                decoded += value[at++];
                continue;
            }
            const auto entity = std::find_if(
                std::begin(kEntities), std::end(kEntities),
                [&](const auto& known) { return value.substr(at).starts_with(known.first); });
            if (entity == std::end(kEntities)) return false;
            decoded += entity->second;
            at += entity->first.size();
        }
        value = decoded;
        return true;
    }

    std::string_view FRest;
    // Room for the decoded values of one line, which outlive the next value's taking.
    std::array<std::string, 6> FDecoded;
    std::size_t FUsed = 0;
};

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// The document's bytes: a file read where it is, or bytes in memory, read the same way.
class TBytes {
  public:
    explicit TBytes(const TRandomAccessFile& file) : FFile(&file), FSize(file.Size()) {}
    explicit TBytes(std::string_view text) : FText(text), FSize(text.size()) {}

    std::uint64_t Size() const noexcept { return FSize; }
    // Reads up to size bytes at offset into buffer; fewer only at the end.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
        if (FFile != nullptr) return FFile->ReadAt(offset, buffer, size);
        if (offset >= FSize) return 0;
        const std::size_t got =
            std::min<std::size_t>(size, static_cast<std::size_t>(FSize - offset));
        std::memcpy(buffer, FText.data() + offset, got);
        return got;
    }

  private:
    const TRandomAccessFile* FFile = nullptr;
    std::string_view FText;
    std::uint64_t FSize;
};

// Lines one after another from a stretch of the file, read in parts of at most 256 kB; the
// lines wanted end soon after `until`, so less is read at a time near it. A line longer than
// that is read in parts as long as what it has so far, and each byte is searched for the line
// break once: a line costs time in proportion to its length.
class TLines {
  public:
    TLines(const TBytes& file, std::uint64_t from, std::uint64_t to, std::uint64_t until)
        : FFile(file), FAt(from), FTo(to), FUntil(until) {}
    ~TLines() { gSearched.fetch_add(FSearched, std::memory_order_relaxed); }
    TLines(const TLines&) = delete;
    TLines& operator=(const TLines&) = delete;

    // The next line without its line break, or false at the end of the stretch (or at a last
    // line without a line break, which no document of this form has).
    bool Next(std::string_view& line, std::uint64_t& offset) {
        for (;;) {
            const std::size_t end = FBuffer.find('\n', FScanned);
            FSearched += (end != std::string::npos ? end + 1 : FBuffer.size()) - FScanned;
            if (end != std::string::npos) {
                offset = FAt - (FBuffer.size() - FStart);
                line = std::string_view(FBuffer).substr(FStart, end - FStart);
                if (line.ends_with('\r')) line.remove_suffix(1);
                FStart = FScanned = end + 1;
                return true;
            }
            if (FAt >= FTo) return false;
            FBuffer.erase(0, FStart);
            FStart = 0;
            const std::size_t old = FScanned = FBuffer.size();
            const std::uint64_t near = FUntil > FAt ? FUntil - FAt + 256 : 4096;
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(
                std::max<std::uint64_t>(std::min(kRead, near), old), FTo - FAt));
            FBuffer.resize(old + want);
            const std::size_t got = FFile.ReadAt(FAt, FBuffer.data() + old, want);
            FBuffer.resize(old + got);
            FAt += got;
            if (got < want) FTo = FAt;
        }
    }

  private:
    static constexpr std::size_t kRead = std::size_t{256} << 10;
    const TBytes& FFile;
    std::uint64_t FAt;
    std::uint64_t FTo;
    std::uint64_t FUntil;
    std::string FBuffer;
    std::size_t FStart = 0;    // where the next line begins in FBuffer
    std::size_t FScanned = 0;  // FBuffer[FStart .. FScanned) holds no line break
    std::uint64_t FSearched = 0;
};

// Node names to their numbers: the main program's names (row_ or column_ and a number without
// leading zeros) in arrays, others in a hash table; read from many threads at once. The main
// program numbers row_0, row_1, ... one after another, and so column_0, ...: then a name's
// number is worked out without a look-up.
class TNameIndex {
  public:
    // False when a name is given twice.
    bool Build(const std::vector<ViewNode>& nodes) {
        const std::size_t limit = 2 * nodes.size() + 16;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto number = static_cast<std::uint32_t>(i);
            std::size_t index = 0;
            if (TKind* kind = KindOf(nodes[i].Name, index); kind != nullptr && index < limit) {
                if (index >= kind->Numbers.size()) kind->Numbers.resize(index + 1, kNone);
                if (kind->Numbers[index] != kNone) return false;
                kind->Numbers[index] = number;
            } else if (!FOthers.emplace(nodes[i].Name, number).second) {
                return false;
            }
        }
        for (TKind* kind : {&FRows, &FColumns}) {
            const std::vector<std::uint32_t>& numbers = kind->Numbers;
            bool consecutive = !numbers.empty() && numbers[0] != kNone;
            for (std::size_t n = 1; consecutive && n < numbers.size(); ++n) {
                consecutive = numbers[n] == numbers[0] + n;
            }
            kind->Consecutive = consecutive;
        }
        FLimit = limit;
        return true;
    }

    std::uint32_t Find(std::string_view name) const {
        std::size_t index = 0;
        if (const TKind* kind = const_cast<TNameIndex*>(this)->KindOf(name, index);
            kind != nullptr && index < FLimit) {
            if (index >= kind->Numbers.size()) return kNone;
            return kind->Consecutive ? kind->Numbers[0] + static_cast<std::uint32_t>(index)
                                     : kind->Numbers[index];
        }
        const auto found = FOthers.find(name);
        return found == FOthers.end() ? kNone : found->second;
    }

  private:
    struct TKind {
        std::vector<std::uint32_t> Numbers;  // by the number in the name
        bool Consecutive = false;            // Numbers[n] == Numbers[0] + n
    };

    // The kind of a name of the main program's form, and the number in it; null for others.
    TKind* KindOf(std::string_view name, std::size_t& index) {
        TKind* kind = nullptr;
        if (name.starts_with(kUserPrefix)) {
            kind = &FRows;
            name.remove_prefix(kUserPrefix.size());
        } else if (name.starts_with(kItemPrefix)) {
            kind = &FColumns;
            name.remove_prefix(kItemPrefix.size());
        } else {
            return nullptr;
        }
        if (name.empty() || name.size() > 9 || (name[0] == '0' && name.size() > 1)) return nullptr;
        index = 0;
        for (const char c : name) {
            if (c < '0' || c > '9') return nullptr;
            index = index * 10 + static_cast<std::size_t>(c - '0');
        }
        return kind;
    }

    std::size_t FLimit = 0;
    TKind FRows;
    TKind FColumns;
    std::unordered_map<std::string_view, std::uint32_t, TTextHash> FOthers;
};

// Texts numbered in the order they are first met.
class TTexts {
  public:
    std::uint32_t Intern(std::string_view text) {
        if (FLast < FTexts.size() && FTexts[FLast] == text) return FLast;
        const auto found = FIndex.find(text);
        if (found != FIndex.end()) return FLast = found->second;
        const auto id = static_cast<std::uint32_t>(FTexts.size());
        FIndex.emplace(FTexts.emplace_back(text), id);
        return FLast = id;
    }
    const std::deque<std::string>& Texts() const noexcept { return FTexts; }

  private:
    std::deque<std::string> FTexts;  // stable, so the index may view them
    std::unordered_map<std::string_view, std::uint32_t, TTextHash> FIndex;
    std::uint32_t FLast = kNone;
};

// The line style, colour and width texts of a look, each ended by a zero byte.
std::string LookKey(std::string_view style, std::string_view colour, std::string_view width) {
    std::string key;
    key.reserve(style.size() + colour.size() + width.size() + 3);
    for (const std::string_view text : {style, colour, width}) {
        key += text;
        key += '\0';
    }
    return key;
}

EdgeLook LookOfKey(std::string_view key) {
    const std::size_t colour = key.find('\0') + 1;
    const std::size_t width = key.find('\0', colour) + 1;
    return {.LineStyle = std::string(key.substr(0, colour - 1)),
            .Colour = std::string(key.substr(colour, width - 1 - colour)),
            .LineWidth = LineWidthOf(key.substr(width, key.size() - 1 - width))};
}

// The edges of one piece, their labels and looks numbered within the piece.
struct TPiece {
    std::vector<ViewEdge> Edges;
    TTexts Labels;
    TTexts Looks;
    std::uint32_t Look = 0;  // of the last edge, whose width is
    double Width = 1;
    bool Plain = true;  // false: some line is not of the form
};

class TReader {
  public:
    TReader(const TBytes& file, std::size_t pieceBytes)
        : FFile(file), FPieceBytes(std::max<std::size_t>(pieceBytes, 1)) {}

    std::optional<ViewGraph> Read();

  private:
    bool ReadHeadAndNodes();
    bool ReadNode(std::string_view line);
    TPiece ReadPiece(std::size_t piece) const;
    bool ReadEdge(std::string_view line, TPiece& piece, std::string& key) const;
    void Merge(TPiece&& piece);
    bool ReadEdges();

    const TBytes& FFile;
    std::size_t FPieceBytes;
    std::uint64_t FEdgesFrom = 0;  // where the edge lines begin
    std::uint64_t FEdgesTo = 0;    // where the tail begins
    ViewGraph FGraph;
    TNameIndex FNames;
    std::vector<NodeKind> FKinds;  // of the nodes, packed close for the edges' look-ups
    TTexts FLabels;
    TTexts FLooks;
};

bool TReader::ReadHeadAndNodes() {
    const std::uint64_t size = FFile.Size();
    bool tailFound = false;
    for (const std::string_view tail : kTails) {
        if (size < tail.size() + 1) continue;
        std::string end(tail.size() + 1, '\0');
        if (FFile.ReadAt(size - end.size(), end.data(), end.size()) != end.size()) return false;
        if (end.ends_with(tail) && end[0] == '\n') {
            FEdgesTo = size - tail.size();
            tailFound = true;
            break;
        }
    }
    if (!tailFound) return false;

    TLines lines(FFile, 0, FEdgesTo, FEdgesTo);
    std::string_view line;
    std::uint64_t offset = 0;
    // The declaration, the document type and blank lines, in that order, before the root.
    if (!lines.Next(line, offset)) return false;
    if (line == kDeclarationLine && !lines.Next(line, offset)) return false;
    bool doctype = false;
    while (line != kRootOpenLine) {
        if (line == kDoctypeLine && !doctype) {
            doctype = true;
        } else if (!line.empty()) {
            return false;
        }
        if (!lines.Next(line, offset)) return false;
    }
    std::string_view id;
    if (!lines.Next(line, offset)) return false;
    TLine graph(line);
    if (!graph.Take(kGraphOpen) || !graph.Value('"', id) || !graph.Take(kGraphOpenEnd) ||
        !graph.AtEnd()) {
        return false;
    }
    FGraph.Id = id;
    FEdgesFrom = FEdgesTo;
    while (lines.Next(line, offset)) {
        if (IsBlank(line)) continue;
        if (!ReadNode(line)) {
            FEdgesFrom = offset;
            break;
        }
    }
    for (const ViewNode& node : FGraph.Nodes) FKinds.push_back(node.Kind);
    return FNames.Build(FGraph.Nodes);
}

bool TReader::ReadNode(std::string_view text) {
    TLine line(text);
    std::string_view name;
    std::string_view label;
    std::string_view lineColour;
    std::string_view fill;
    std::string_view image;
    std::string_view reference;
    if (!line.Take(kNodeOpen) || !line.Value('"', name) || !line.Take(kNodeLabel) ||
        !line.Value('<', label) || !line.Take(kNodeLineColour) || !line.Value('"', lineColour) ||
        !line.Take(kNodeLineEnd)) {
        return false;
    }
    if (line.Take(kNodeFill)) {
        const bool coloured = line.Take(kNodeFillColour);
        if (coloured && (!line.Value('"', fill) || !line.Take(kQuote))) return false;
        const bool pictured = line.Take(kNodeFillImage);
        if (pictured && (!line.Value('"', image) || !line.Take(kQuote))) return false;
        if ((!coloured && !pictured) || !line.Take(kNodeFillEnd)) return false;
    }
    if (!line.Take(kNodeStyleEnd)) return false;
    if (line.Take(kNodeReference) &&
        (!line.Value('"', reference) || !line.Take(kNodeReferenceEnd))) {
        return false;
    }
    if (!line.Take(kNodeClose) || !line.AtEnd()) return false;
    FGraph.Nodes.push_back({.Name = std::string(name),
                            .Label = std::string(LabelText(label)),
                            .LineColour = std::string(lineColour),
                            .FillColour = std::string(fill),
                            .Image = std::string(image),
                            .Reference = std::string(reference),
                            .Kind = NodeKindOfName(name)});
    return true;
}

bool TReader::ReadEdge(std::string_view text, TPiece& piece, std::string& key) const {
    TLine line(text);
    std::string_view source;
    std::string_view target;
    std::string_view label;
    std::string_view width;
    std::string_view style;
    std::string_view colour;
    if (!line.Take(kEdgeOpen) || !line.Value('"', source) ||
        !(line.Take(kEdgeTarget) || line.Take(kJoiningEdgeTarget)) || !line.Value('"', target) ||
        !line.Take(kEdgeLabel) || !line.Value('<', label) || !line.Take(kEdgeWidthAttribute) ||
        !line.Value('"', width) || !line.Take(kEdgeStyleAttribute) || !line.Value('"', style) ||
        !line.Take(kEdgeColour) || !line.Value('"', colour) || !line.Take(kEdgeClose) ||
        !line.AtEnd()) {
        return false;
    }
    const std::uint32_t from = FNames.Find(source);
    const std::uint32_t to = FNames.Find(target);
    if (from == kNone || to == kNone) return false;
    // Edges come in runs of one look.
    if (key.size() != style.size() + colour.size() + width.size() + 3 ||
        std::string_view(key).substr(0, style.size()) != style ||
        std::string_view(key).substr(style.size() + 1, colour.size()) != colour ||
        std::string_view(key).substr(style.size() + colour.size() + 2, width.size()) != width) {
        key.clear();
        for (const std::string_view part : {style, colour, width}) {
            key += part;
            key += '\0';
        }
        piece.Look = piece.Looks.Intern(key);
        piece.Width = LineWidthOf(width);
    }
    piece.Edges.push_back({.Source = from,
                           .Target = to,
                           .Label = piece.Labels.Intern(LabelText(label)),
                           .Look = piece.Look,
                           .Kind = EdgeKindOf(piece.Width, FKinds[from], FKinds[to])});
    return true;
}

TPiece TReader::ReadPiece(std::size_t index) const {
    // The piece holds the lines that start in its stretch: it begins after the first line
    // break at or after the byte before the stretch.
    const std::uint64_t start = FEdgesFrom + std::uint64_t{index} * FPieceBytes;
    const std::uint64_t end = std::min<std::uint64_t>(start + FPieceBytes, FEdgesTo);
    TPiece piece;
    std::uint64_t from = start;
    if (start > FEdgesFrom) {
        // Only the piece's own stretch is searched: without a line break in it, the piece is
        // inside a line that an earlier piece reads, and holds nothing.
        from = FEdgesTo;
        std::array<char, 4096> buffer;
        for (std::uint64_t at = start - 1; at < end;) {
            const std::size_t got = FFile.ReadAt(
                at, buffer.data(),
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - at)));
            if (got == 0) break;
            if (const void* found = std::memchr(buffer.data(), '\n', got)) {
                from = at +
                       static_cast<std::uint64_t>(static_cast<const char*>(found) - buffer.data()) +
                       1;
                gSearched.fetch_add(from - at, std::memory_order_relaxed);
                break;
            }
            at += got;
            gSearched.fetch_add(got, std::memory_order_relaxed);
        }
    }
    if (from >= end) return piece;
    TLines lines(FFile, from, FEdgesTo, end);
    std::string_view line;
    std::uint64_t offset = 0;
    std::string key;
    piece.Edges.reserve(static_cast<std::size_t>((end - from) / kShortestEdgeLine.size() + 1));
    while (lines.Next(line, offset) && offset < end) {
        if (IsBlank(line)) continue;
        if (!ReadEdge(line, piece, key)) {
            piece.Plain = false;
            return piece;
        }
    }
    return piece;
}

void TReader::Merge(TPiece&& piece) {
    std::vector<std::uint32_t> labels;
    for (const std::string& text : piece.Labels.Texts()) labels.push_back(FLabels.Intern(text));
    std::vector<std::uint32_t> looks;
    for (const std::string& key : piece.Looks.Texts()) looks.push_back(FLooks.Intern(key));
    for (ViewEdge edge : piece.Edges) {
        edge.Label = labels[edge.Label];
        edge.Look = looks[edge.Look];
        FGraph.Edges.push_back(edge);
    }
    piece = TPiece();
}

bool TReader::ReadEdges() {
    if (FEdgesFrom >= FEdgesTo) return true;
    const std::uint64_t bytes = FEdgesTo - FEdgesFrom;
    const auto pieces = static_cast<std::size_t>((bytes + FPieceBytes - 1) / FPieceBytes);
    // Room for as many edges as the stretch can hold, so that the edges never move while they
    // grow; what is never written costs no memory.
    FGraph.Edges.reserve(static_cast<std::size_t>(bytes / kShortestEdgeLine.size() + 1));

    // Workers parse the pieces a few ahead of the merge, which takes them in order.
    const std::size_t window = 2 * std::size_t{AvailableProcessors()};
    struct TSlot {
        TPiece Piece;
        std::exception_ptr Error;
        bool Done = false;
    };
    std::vector<TSlot> slots(window);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0;
    std::size_t merged = 0;
    bool stop = false;
    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock,
                             [&] { return stop || next >= pieces || next < merged + window; });
                if (stop || next >= pieces) return;
                index = next++;
            }
            // Every step that may allocate (a deque even when it is made or moved) stays within
            // the try: out of memory on this thread is an error for the merge to raise, never an
            // exception that ends the program.
            std::exception_ptr error;
            std::optional<TPiece> piece;
            try {
                piece.emplace(ReadPiece(index));
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex);
                TSlot& slot = slots[index % window];
                try {
                    if (piece) slot.Piece = std::move(*piece);
                } catch (...) {
                    error = std::current_exception();
                }
                slot.Error = error;
                slot.Done = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    struct TJoin {
        std::vector<std::thread>& Workers;
        std::mutex& Mutex;
        bool& Stop;
        std::condition_variable& Changed;
        void Now() {
            {
                const std::lock_guard lock(Mutex);
                Stop = true;
            }
            Changed.notify_all();
            for (std::thread& worker : Workers) worker.join();
            Workers.clear();
        }
        ~TJoin() { Now(); }
    } join{workers, mutex, stop, changed};
    // Under a tight address-space limit fewer threads start, or none: then this one reads.
    // A piece a thread at most; a document of one piece is read here.
    const std::size_t threads =
        pieces > 1 ? std::min<std::size_t>(AvailableProcessors(), pieces) : 0;
    for (std::size_t t = 0; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    for (std::size_t index = 0; index < pieces; ++index) {
        TSlot slot;
        if (!workers.empty()) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slots[index % window].Done; });
            slot = std::move(slots[index % window]);
            slots[index % window] = TSlot();
            merged = index + 1;
            lock.unlock();
            changed.notify_all();
            if (slot.Error) {
                try {
                    std::rethrow_exception(slot.Error);
                } catch (const std::bad_alloc&) {
                    // Under an address-space limit the threads' own room (stacks, allocation
                    // arenas) may be what ran out: this thread goes on alone, from this piece.
                    join.Now();
                    slots.clear();
                    slot = TSlot();
                }
            }
        }
        if (workers.empty()) slot.Piece = ReadPiece(index);
        if (!slot.Piece.Plain) return false;
        Merge(std::move(slot.Piece));
    }
    return true;
}

std::optional<ViewGraph> TReader::Read() {
    FLabels.Intern("");
    FLooks.Intern(LookKey("", "", ""));
    if (!ReadHeadAndNodes() || !ReadEdges()) return std::nullopt;
    FGraph.Labels.clear();
    for (const std::string& text : FLabels.Texts()) {
        FGraph.Labels.push_back({.Text = text, .Weight = EdgeWeightOf(text)});
    }
    FGraph.Looks.clear();
    for (const std::string& key : FLooks.Texts()) FGraph.Looks.push_back(LookOfKey(key));
    return std::move(FGraph);
}

}  // namespace

std::optional<ViewGraph> ReadGraphLines(const TRandomAccessFile& file, std::size_t pieceBytes) {
    const TBytes bytes(file);
    return TReader(bytes, pieceBytes).Read();
}

std::optional<ViewGraph> ReadGraphLines(std::string_view text, std::size_t pieceBytes) {
    const TBytes bytes(text);
    return TReader(bytes, pieceBytes).Read();
}

std::uint64_t GraphLineBytesSearched() noexcept { return gSearched.load(); }

}  // namespace orbitrelle
