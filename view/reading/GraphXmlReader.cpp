#include "view/reading/GraphXmlReader.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/TextEncoding.h"
#include "platform/TextHash.h"
#include "view/reading/EdgeWeight.h"
#include "view/reading/GraphLineReader.h"
#include "view/reading/StrongestSimilarityEdges.h"

namespace orbitrelle {

namespace {

// Texts that many edges share (labels, looks) held once, each known by its number.
class TStringTable {
  public:
    std::uint32_t Intern(std::string_view text) {
        if (const auto found = FIndex.find(text); found != FIndex.end()) return found->second;
        const auto id = static_cast<std::uint32_t>(FTexts.size());
        FIndex.emplace(FTexts.emplace_back(text), id);
        return id;
    }
    std::optional<std::uint32_t> Find(std::string_view text) const {
        const auto found = FIndex.find(text);
        if (found == FIndex.end()) return std::nullopt;
        return found->second;
    }
    const std::string& operator[](std::uint32_t id) const { return FTexts[id]; }
    std::size_t Size() const noexcept { return FTexts.size(); }

  private:
    std::deque<std::string> FTexts;  // stable, so the index may view them
    std::unordered_map<std::string_view, std::uint32_t, TTextHash> FIndex;
};

// An edge whose end named no node when it was read; the name is empty when the attribute is
// missing, which no node can satisfy.
struct TPendingEnds {
    std::size_t Edge = 0;
    std::optional<std::string> Source;
    std::optional<std::string> Target;
    int Line = 0;
};

const char* AttributeOf(const XML_Char** attributes, const char* name) {
    for (; attributes[0] != nullptr; attributes += 2) {
        if (std::strcmp(attributes[0], name) == 0) return attributes[1];
    }
    return nullptr;
}

std::string_view ValueOf(const XML_Char** attributes, const char* name) {
    const char* value = AttributeOf(attributes, name);
    return value != nullptr ? value : "";
}

bool IsXmlSpace(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The wording of the XML errors that the reader has always given, where expat means the same.
std::string MalformedReason(XML_Error code) {
    switch (code) {
        case XML_ERROR_TAG_MISMATCH:
            return "Start-end tags mismatch";
        case XML_ERROR_NO_ELEMENTS:
            return "No document element found";
        default:
            return XML_ErrorString(code);
    }
}

// Checks pieces of text as UTF-8 one after another, a sequence split between two pieces
// included.
class TUtf8Check {
  public:
    // False once the text so far cannot be UTF-8.
    bool Add(std::string_view piece) {
        if (!FCarry.empty()) {
            const std::size_t take =
                std::min(SequenceLength(FCarry[0]) - FCarry.size(), piece.size());
            FCarry.append(piece.substr(0, take));
            piece.remove_prefix(take);
            if (FCarry.size() < SequenceLength(FCarry[0])) return true;
            if (!IsUtf8(FCarry)) return false;
            FCarry.clear();
        }
        std::size_t end = piece.size();
        for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
            const char c = piece[piece.size() - back];
            if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
            if (SequenceLength(c) > back) end = piece.size() - back;
            break;
        }
        if (!IsUtf8(piece.substr(0, end))) return false;
        FCarry.assign(piece.substr(end));
        return true;
    }
    // False when the text ended inside a sequence.
    bool Finish() const noexcept { return FCarry.empty(); }

  private:
    static std::size_t SequenceLength(char lead) noexcept {
        const auto c = static_cast<unsigned char>(lead);
        if ((c & 0xE0) == 0xC0) return 2;
        if ((c & 0xF0) == 0xE0) return 3;
        if ((c & 0xF8) == 0xF0) return 4;
        return 1;
    }

    std::string FCarry;
};

// The document's error at line (0 when no line is concerned); the run names the file.
[[noreturn]] void Refuse(const std::string& reason, int line = 0) {
    Exception error(reason);
    error.Context().Line = line;
    throw error;
}

// Raised by the first reading when the document turns out not to be UTF-8.
struct TNotUtf8 {};

class TReader {
  public:
    explicit TReader(std::size_t maxSimilarityEdges)
        : FParser(XML_ParserCreate("UTF-8")), FMaxSimilarityEdges(maxSimilarityEdges) {
        if (FParser == nullptr) throw std::bad_alloc();
        XML_SetUserData(FParser, this);
        XML_SetElementHandler(FParser, &TReader::OnStart, &TReader::OnEnd);
        XML_SetCharacterDataHandler(FParser, &TReader::OnText);
        // The empty label and the plain look first, as ViewGraph numbers them.
        FLabels.Intern("");
        FLooks.Intern(std::string(3, '\0'));
    }
    ~TReader() { XML_ParserFree(FParser); }
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    void Parse(std::string_view piece, bool last) {
        // expat takes an int length: a larger piece goes in parts.
        constexpr std::size_t kMost = std::size_t{1} << 30;
        do {
            const std::string_view part = piece.substr(0, kMost);
            piece.remove_prefix(part.size());
            const bool final = last && piece.empty();
            if (XML_Parse(FParser, part.data(), static_cast<int>(part.size()), final) !=
                XML_STATUS_OK) {
                Fail();
            }
        } while (!piece.empty());
    }

    ViewGraph Finish();

  private:
    [[noreturn]] void Fail() {
        if (FError) std::rethrow_exception(FError);
        const XML_Error code = XML_GetErrorCode(FParser);
        if (code == XML_ERROR_NO_MEMORY) throw std::bad_alloc();
        Refuse("malformed XML: " + MalformedReason(code), Line());
    }

    int Line() const { return static_cast<int>(XML_GetCurrentLineNumber(FParser)); }

    // expat is C: what a handler raises waits here, and the parse stops, until Parse rethrows.
    template <typename Handle>
    static void Guarded(void* self, Handle handle) {
        auto* reader = static_cast<TReader*>(self);
        if (reader->FError) return;
        try {
            handle(*reader);
        } catch (...) {
            reader->FError = std::current_exception();
            XML_StopParser(reader->FParser, XML_FALSE);
        }
    }
    static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        Guarded(self, [&](TReader& reader) { reader.Start(name, attributes); });
    }
    static void OnEnd(void* self, const XML_Char* name) {
        Guarded(self, [&](TReader& reader) { reader.End(name); });
    }
    static void OnText(void* self, const XML_Char* text, int length) {
        Guarded(self, [&](TReader& reader) {
            reader.Text(std::string_view(text, static_cast<std::size_t>(length)));
        });
    }

    void Start(std::string_view name, const XML_Char** attributes);
    void End(std::string_view name);
    void Text(std::string_view text);
    void StartNode(const XML_Char** attributes);
    void StartEdge(const XML_Char** attributes);
    void EndLabelRun();

    XML_Parser FParser;
    std::exception_ptr FError;
    std::size_t FMaxSimilarityEdges;

    // Where the parse stands: the depth of the open element (1 for the root), and the first
    // graph: not met yet, open, or done.
    int FDepth = 0;
    bool FRootIsGraphXml = false;
    enum class TGraphState { Before, Open, Done } FGraph = TGraphState::Before;
    enum class TElement { None, Node, Edge } FElement = TElement::None;
    bool FInLabel = false;
    bool FLabelSeen = false;  // only an element's first label counts
    bool FLabelDone = false;
    bool FInStyle = false;
    bool FStyleDone = false;
    bool FLineDone = false;
    bool FFillDone = false;
    bool FInReference = false;  // in a node's first dataref
    bool FReferenceDone = false;
    std::string FLabelRun;  // the label's text directly inside it, since its last child element

    ViewGraph FResult;
    ViewNode FNode;
    std::string FLabel;
    std::string FLook;  // line style, colour and width text, each ended by a zero byte
    ViewEdge FEdge;     // an end that names no node met yet is 0 until the end resolves it
    std::optional<TPendingEnds> FEdgePending;

    TStringTable FNames;  // node names, numbered as the nodes
    TStringTable FLabels;
    TStringTable FLooks;
    std::vector<TPendingEnds> FPending;
};

void TReader::Start(std::string_view name, const XML_Char** attributes) {
    ++FDepth;
    if (FDepth == 1) {
        FRootIsGraphXml = name == "GraphXML";
        return;
    }
    if (!FRootIsGraphXml) return;
    if (FDepth == 2) {
        if (name == "graph" && FGraph == TGraphState::Before) {
            FGraph = TGraphState::Open;
            FResult.Id = ValueOf(attributes, "id");
        }
        return;
    }
    if (FGraph != TGraphState::Open) return;
    if (FDepth == 3) {
        FLabel.clear();
        FLabelRun.clear();
        FLabelSeen = FLabelDone = FStyleDone = FLineDone = FFillDone = FReferenceDone = false;
        if (name == "node") {
            FElement = TElement::Node;
            StartNode(attributes);
        } else if (name == "edge") {
            FElement = TElement::Edge;
            StartEdge(attributes);
        } else {
            FElement = TElement::None;
        }
        return;
    }
    if (FElement == TElement::None) return;
    if (FDepth == 4) {
        if (name == "label" && !FLabelSeen) FInLabel = FLabelSeen = true;
        if (name == "style" && !FStyleDone) FInStyle = FStyleDone = true;
        if (name == "dataref" && !FReferenceDone && FElement == TElement::Node)
            FInReference = FReferenceDone = true;
        return;
    }
    if (FInReference && FDepth == 5 && name == "ref" && FNode.Reference.empty())
        FNode.Reference = ValueOf(attributes, "xlink:href");
    if (FInLabel && FDepth == 5) EndLabelRun();
    if (!FInStyle || FDepth != 5) return;
    if (name == "line" && !FLineDone) {
        FLineDone = true;
        if (FElement == TElement::Node) {
            FNode.LineColour = ValueOf(attributes, "colour");
        } else {
            FLook.clear();
            for (const char* attribute : {"linestyle", "colour", "linewidth"}) {
                FLook += ValueOf(attributes, attribute);
                FLook += '\0';
            }
        }
    } else if (name == "fill" && !FFillDone && FElement == TElement::Node) {
        FFillDone = true;
        FNode.FillColour = ValueOf(attributes, "colour");
        FNode.Image = ValueOf(attributes, "xlink:href");
    }
}

void TReader::EndLabelRun() {
    // Text of white space alone, between child elements, is no text.
    if (!FLabelDone && !IsXmlSpace(FLabelRun)) {
        FLabel = FLabelRun;
        FLabelDone = true;
    }
    FLabelRun.clear();
}

void TReader::Text(std::string_view text) {
    if (FInLabel && FDepth == 4 && !FLabelDone) FLabelRun += text;
}

void TReader::StartNode(const XML_Char** attributes) {
    const char* name = AttributeOf(attributes, "name");
    if (name == nullptr) Refuse("a node element without a name", Line());
    if (FNames.Find(name)) {
        Refuse(std::string("a second node named \"") + name + "\"", Line());
    }
    FNames.Intern(name);
    FNode = ViewNode{.Name = name, .Kind = NodeKindOfName(name)};
}

void TReader::StartEdge(const XML_Char** attributes) {
    FEdge = ViewEdge{};
    FEdgePending.reset();
    FLook.assign(3, '\0');
    const char* source = AttributeOf(attributes, "source");
    const char* target = AttributeOf(attributes, "target");
    const auto indexOf = [&](const char* name) {
        return name != nullptr ? FNames.Find(name) : std::nullopt;
    };
    const std::optional<std::uint32_t> sourceIndex = indexOf(source);
    const std::optional<std::uint32_t> targetIndex = indexOf(target);
    FEdge.Source = sourceIndex.value_or(0);
    FEdge.Target = targetIndex.value_or(0);
    if (!sourceIndex || !targetIndex) {
        const auto nameOf = [](const char* name) {
            return name != nullptr ? std::optional<std::string>(name) : std::nullopt;
        };
        FEdgePending = TPendingEnds{.Edge = FResult.Edges.size(),
                                    .Source = nameOf(source),
                                    .Target = nameOf(target),
                                    .Line = Line()};
    }
}

void TReader::End(std::string_view name) {
    (void)name;
    if (FGraph == TGraphState::Open && FDepth == 2) FGraph = TGraphState::Done;
    if (FGraph == TGraphState::Open && FElement != TElement::None) {
        if (FDepth == 4) {
            if (FInLabel) EndLabelRun();
            FInLabel = false;
            FInStyle = false;
            FInReference = false;
        } else if (FDepth == 3) {
            if (FElement == TElement::Node) {
                FNode.Label = FLabel;
                FResult.Nodes.push_back(std::move(FNode));
            } else {
                FEdge.Label = FLabels.Intern(FLabel);
                FEdge.Look = FLooks.Intern(FLook);
                if (FEdgePending) FPending.push_back(std::move(*FEdgePending));
                FResult.Edges.push_back(FEdge);
            }
            FElement = TElement::None;
        }
    }
    --FDepth;
}

ViewGraph TReader::Finish() {
    Parse({}, true);
    if (FGraph == TGraphState::Before) Refuse("the document holds no <GraphXML><graph> element");

    for (const TPendingEnds& pending : FPending) {
        ViewEdge& edge = FResult.Edges[pending.Edge];
        const auto resolve = [&](const char* attribute, const std::optional<std::string>& name) {
            const std::optional<std::uint32_t> found = name ? FNames.Find(*name) : std::nullopt;
            if (!found) {
                Refuse(std::string("the edge's ") + attribute + " \"" + name.value_or("") +
                           "\" names no node",
                       pending.Line);
            }
            return *found;
        };
        edge.Source = resolve("source", pending.Source);
        edge.Target = resolve("target", pending.Target);
    }
    FPending = {};

    FResult.Labels.clear();
    FResult.Labels.reserve(FLabels.Size());
    for (std::uint32_t id = 0; id < FLabels.Size(); ++id) {
        FResult.Labels.push_back({.Text = FLabels[id], .Weight = EdgeWeightOf(FLabels[id])});
    }
    FResult.Looks.clear();
    FResult.Looks.reserve(FLooks.Size());
    for (std::uint32_t id = 0; id < FLooks.Size(); ++id) {
        const std::string& key = FLooks[id];
        const std::size_t colour = key.find('\0') + 1;
        const std::size_t width = key.find('\0', colour) + 1;
        FResult.Looks.push_back({.LineStyle = key.substr(0, colour - 1),
                                 .Colour = key.substr(colour, width - 1 - colour),
                                 .LineWidth = LineWidthOf(
                                     std::string_view(key).substr(width, key.size() - 1 - width))});
    }
    for (ViewEdge& edge : FResult.Edges) {
        edge.Kind = EdgeKindOf(FResult.Looks[edge.Look].LineWidth, FResult.Nodes[edge.Source].Kind,
                               FResult.Nodes[edge.Target].Kind);
    }
    // The weaker ones are let go at once: memory follows what is kept.
    TakeOutWeakestSimilarityEdges(FResult, FMaxSimilarityEdges);
    FResult.Edges.shrink_to_fit();
    return std::move(FResult);
}

}  // namespace

ViewGraph ReadGraphXml(const DocumentSource& source, std::size_t maxSimilarityEdges) {
    try {
        TReader reader(maxSimilarityEdges);
        TUtf8Check check;
        source([&](std::string_view piece) {
            if (!check.Add(piece)) throw TNotUtf8();
            reader.Parse(piece, false);
        });
        if (!check.Finish()) throw TNotUtf8();
        return reader.Finish();
    } catch (const TNotUtf8&) {
    }
    // The main program once wrote names with the bytes it read, which on older systems were
    // Windows-1252.
    TReader reader(maxSimilarityEdges);
    std::string converted;
    bool first = true;
    source([&](std::string_view piece) {
        // Read as Windows-1252, a byte order mark would become three characters before the
        // document's first tag.
        if (first) piece = SkipByteOrderMark(piece);
        first = false;
        converted.clear();
        AppendWindows1252AsUtf8(converted, piece);
        reader.Parse(converted, false);
    });
    return reader.Finish();
}

namespace {

// What no document holds: a NUL byte anywhere, or before the first "<" a byte that is neither
// white space nor part of a byte order mark at the start. A pipe or a device that gives such a
// byte is read no further (platform/TInputCheck.h).
class TDocumentCheck : public TInputCheck {
  public:
    std::size_t RuledOut(std::string_view piece) override {
        std::size_t k = 0;
        for (; !FTagSeen && k < piece.size(); ++k, ++FRead) {
            const char c = piece[k];
            if (FRead < kUtf8ByteOrderMark.size() && c == kUtf8ByteOrderMark[FRead]) continue;
            if (c == '<') {
                FTagSeen = true;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                return Through(k, piece);
            }
        }
        const void* nul = std::memchr(piece.data() + k, '\0', piece.size() - k);
        return nul == nullptr
                   ? std::string_view::npos
                   : Through(static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data()),
                             piece);
    }

  private:
    // The bad byte at k and a few after it, where the piece has them: the parser, which may
    // need them to decide what the byte is (a NUL could start UTF-16), then meets the error that
    // it meets in the whole input.
    static std::size_t Through(std::size_t k, std::string_view piece) {
        return std::min(piece.size(), k + 4);
    }

    std::uint64_t FRead = 0;  // bytes before the first "<" so far
    bool FTagSeen = false;
};

ViewGraph CappedGraph(ViewGraph&& graph, std::size_t maxSimilarityEdges) {
    // The edges' room, reserved at once, stays: what was never written costs no memory, and a
    // smaller copy would for a while.
    TakeOutWeakestSimilarityEdges(graph, maxSimilarityEdges);
    return std::move(graph);
}

}  // namespace

ViewGraph ReadGraphXmlFile(const std::string& path, std::size_t maxSimilarityEdges) {
    TDocumentCheck check;
    const TRandomAccessFile file(path, &check);
    char start[kUtf8ByteOrderMark.size()];
    const std::size_t got = file.ReadAt(0, start, sizeof start);
    const std::size_t mark = got - SkipByteOrderMark({start, got}).size();
    // The main program writes no byte order mark, so a document with one goes the streaming way.
    if (mark == 0) {
        if (std::optional<ViewGraph> graph = ReadGraphLines(file)) {
            return CappedGraph(std::move(*graph), maxSimilarityEdges);
        }
    }
    return ReadGraphXml([&](const auto& piece) { file.ReadInChunks(mark, piece); },
                        maxSimilarityEdges);
}

ViewGraph ReadGraphXmlText(std::string_view text, std::size_t maxSimilarityEdges) {
    text = SkipByteOrderMark(text);
    if (std::optional<ViewGraph> graph = ReadGraphLines(text)) {
        return CappedGraph(std::move(*graph), maxSimilarityEdges);
    }
    return ReadGraphXml(text, maxSimilarityEdges);
}

ViewGraph ReadGraphXml(std::string_view text, std::size_t maxSimilarityEdges) {
    return ReadGraphXml([&](const auto& piece) { piece(text); }, maxSimilarityEdges);
}

}  // namespace orbitrelle
