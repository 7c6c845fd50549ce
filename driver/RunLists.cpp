/*
 * Makes the graph from a rating list and two top-K similarity lists instead of dense tables.
 * RunLists reads files and saves the graph and its page, while ListsGraphDocument takes sources
 * from a caller and returns the text; both go through LoadInput and WriteListsGraph. LoadInput
 * reads the ratings first, since their user and item ids number the nodes of everything else, then
 * loads the lists and labels side by side. Where a list is too short for the neighbour limit, its
 * rows are computed from the ratings, decided by the list alone or refused. WriteListsGraph then
 * prunes the nodes and writes steps 2 to 6.
 */
#include "driver/RunLists.h"

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver/DocumentLooks.h"
#include "driver/GraphSteps.h"
#include "driver/TRatingRows.h"
#include "graph/DocumentFrame.h"
#include "graph/WriteEdgesBetween.h"
#include "graph/WriteEdgesWithin.h"
#include "graph/WriteNodes.h"
#include "lists/PruneListedNodes.h"
#include "lists/ReadTopKList.h"
#include "lists/TLabels.h"
#include "lists/TRatingList.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/ParallelFor.h"
#include "platform/Paths.h"
#include "platform/TLinesToFile.h"
#include "platform/TStringList.h"
#include "program/ProgramRun.h"
#include "program/TCommandLine.h"
#include "similarity/LimitListedNeighbours.h"
#include "similarity/TSimilarityLists.h"
#include "sims/TRatings.h"
#include "sims/TSimilarityRows.h"

namespace orbitrelle {

namespace {

constexpr std::string_view kUsage =
    "orbitrelle.exe --lists ratings userssims itemssims threshold neighborssize "
    "showisolatednodes\n"
    "  ratings: input file name of the rating list (user, item, value a line)\n"
    "  userssims: input file name of users' similarity list (a,b,similarity)\n"
    "  itemssims: input file name of items' similarity list (a,b,similarity)\n"
    "  threshold: similarity threshold\n"
    "  neighborssize: maximum # of edges per node, 0 denotes no limitation\n"
    "  isolatednodes: if \"show\", isolated nodes are shown\n"
    "  --user-labels FILE, --item-labels FILE: id,label lines that label the nodes\n"
    "  --accept-cut-lists: where lists are cut short, decide by what they hold\n"
    "  --exact: refuse lists that do not say how they were made where they are cut short\n"
    "\n"
    "Orbitrelle unsuccessfully imcompleted the task.\n"
    "\n";

// The defaults matter to ListsGraphDocument, which sets AcceptCutLists alone and leaves the rest
// as here.
struct TListsArguments {
    std::vector<std::string> Positional;
    std::optional<std::string> UserLabels;
    std::optional<std::string> ItemLabels;
    bool AcceptCutLists = false;
    bool Exact = false;
};

// The arguments, or nothing when they do not make a run.
std::optional<TListsArguments> ParseArguments(const std::vector<std::string>& arguments) {
    TListsArguments parsed;
    TCommandLine::TRead read =
        TCommandLine()
            .Value("--user-labels", parsed.UserLabels)
            .Value("--item-labels", parsed.ItemLabels)
            .Flag("--accept-cut-lists", parsed.AcceptCutLists, TCommandLine::TRepeat::Any)
            .Flag("--exact", parsed.Exact, TCommandLine::TRepeat::Any)
            .Read(arguments);
    // Options and their values do not count towards the six: ratings, two lists, threshold, limit
    // and the isolated nodes' choice. RunLists indexes them without checking again.
    if (!read.Fits || read.Positional.size() != 6) return std::nullopt;
    parsed.Positional = std::move(read.Positional);
    return parsed;
}

// Whether nothing stands at the path or a regular file does (which a save replaces).
bool IsNewOrRegularFile(const std::string& path) {
    struct stat existing {};
    // stat follows symbolic links, so a link to a regular file counts as regular and a link to a
    // device does not. When stat fails for whatever reason, the path is taken as new.
    return stat(path.c_str(), &existing) != 0 || S_ISREG(existing.st_mode);
}

std::string Describe(std::string_view kind, std::string_view id) {
    return "the " + std::string(kind) + " " + Quoted(id);
}

// The inputs read from their files; an input that may not end is read up to where its check
// rules it out.
// The labels of a label file.
std::function<TLabels()> LabelFile(const std::optional<std::string>& file) {
    // Without a file the result is an empty function, which LoadLabels tests for before calling
    // it.
    if (!file) return {};
    // The name is copied into the function, so the function does not depend on the optional it
    // came from.
    return [file = *file] {
        const TByteBuffer text = ReadWholeFile(file, TLabels::InputCheck().get());
        return TLabels(text.View(), file);
    };
}

// Nothing is read here. Each function opens its file only when LoadInput calls it, and holds its
// own copy of the name. The two list functions need the ids of the ratings as an argument, which
// is why they cannot run before the ratings are loaded.
TListsSources FileSources(const TListsArguments& a) {
    const std::vector<std::string>& p = a.Positional;
    const auto topList = [](const std::string& file) {
        return [file](const TIdList& nodes, std::string_view kind) {
            // The check is built from the nodes and the kind, so what may stand in the file
            // depends on the ratings already read. It is a temporary that lives until
            // ReadWholeFile has returned.
            const TByteBuffer text = ReadWholeFile(file, TopKListInputCheck(nodes, kind).get());
            return TopListOfText(text.View(), nodes, kind, file);
        };
    };
    return {.RatingsName = p[0],
            .UsersName = p[1],
            .ItemsName = p[2],
            .Ratings =
                [file = p[0]] {
                    const TByteBuffer text = ReadWholeFile(file, TRatingList::InputCheck().get());
                    return TRatingList(text.View(), file);
                },
            .Users = topList(p[1]),
            .Items = topList(p[2]),
            .UserLabelsName = a.UserLabels.value_or(""),
            .ItemLabelsName = a.ItemLabels.value_or(""),
            .UserLabels = LabelFile(a.UserLabels),
            .ItemLabels = LabelFile(a.ItemLabels)};
}

// The ratings as the similarity kernel takes them, made once, when a row is first computed.
class TLazyRatings {
  public:
    // Keeps a reference to the list, so the list must stay in place for as long as this object is
    // used.
    explicit TLazyRatings(const TRatingList& list) : FList(list) {}
    const TRatings& Get() {
        // The users' and the items' loads may both ask at the same time. One builds the ratings
        // while the other waits, and should building throw, the flag stays unset and the next call
        // tries again.
        std::call_once(FOnce, [&] { FRatings.emplace(FList); });
        return *FRatings;
    }

  private:
    const TRatingList& FList;
    std::once_flag FOnce;
    std::optional<TRatings> FRatings;
};

// The measure a list's header names, or nothing for a measure this program does not know.
std::optional<TMeasure> MeasureOfHeader(std::string_view name) {
    try {
        // Only a conversion error means an unknown measure; anything else thrown goes on to the
        // caller. LoadKind then treats the list much like one without a header, by its own data or
        // not at all.
        return MeasureNamed(name);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

struct TLoadedKind {
    TSparseRows Rows;
    int Computed = 0;  // rows computed from the ratings
    int ByLists = 0;   // nodes decided by a list that does not say how it was made
};

// One kind's similarities above the threshold after the neighbour limit, from its list; rows
// the list cannot settle are computed from the ratings as the list says it was made.
TLoadedKind LoadKind(const TListsSources::TTopList& read, const std::string& file,
                     std::string_view kind, const TIdList& nodes, int limit, double threshold,
                     const TListsArguments& arguments, TLazyRatings& ratings) {
    return InStep(file, "out of memory while loading " + Quoted(file), [&] {
        std::optional<TSimilarityLists> lists;
        std::optional<TTopListMaking> making;
        {
            // The rows as read end with this block, before any limiting or computing, so that they
            // and the lists made from them are held together only briefly. The lists must
            // therefore not refer to them.
            const TTopListRows listed = read(nodes, kind);
            making = listed.Making;
            lists.emplace(nodes.Count(), listed.Rows);
        }
        const std::optional<TMeasure> measure =
            making ? MeasureOfHeader(making->Measure) : std::nullopt;
        // Rows are computed only when the measure is known and cut lists are not accepted.
        // --accept-cut-lists wins over everything, --exact included. With no known measure the
        // lists decide, unless --exact is given, which refuses. So a cosine list without options
        // computes, and a list without a header goes by what it holds.
        TUnsettledRows unsettled = TUnsettledRows::Compute;
        if (arguments.AcceptCutLists || (!measure && !arguments.Exact))
            unsettled = TUnsettledRows::ByLists;
        else if (!measure)
            unsettled = TUnsettledRows::Refuse;
        std::optional<TRatingRows> rows;
        // The ratings are passed as a function and not as an object, so the kernel's form of them
        // is not built for a list that settles all its rows. The comparison with "user" picks the
        // side, so kind must be exactly "user" or "item" as LoadInput passes it.
        if (measure)
            rows.emplace([&]() -> const TRatings& { return ratings.Get(); }, kind == "user",
                         *measure, making->Digits);
        const TListedLimit limited = LimitListedNeighbours(
            *lists, limit, threshold, unsettled, making.has_value(),
            [&](std::span<const int> nodes, bool fromDiagonal,
                std::vector<std::vector<double>>& computed) {
                // rows is empty when the measure is unknown. Dereferencing it relies on rows being
                // asked for only under Compute, which the choice above allows only with a known
                // measure.
                rows->Rows(nodes, fromDiagonal, computed);
            },
            [&](int node) { return Describe(kind, nodes[node]); });
        // ByLists is reported as 0 when the measure is known, even if --accept-cut-lists let the
        // list decide. The console line fed by this count says that the lists do not tell how they
        // were made, which would be untrue of such a list.
        return TLoadedKind{.Rows = std::move(limited.Rows),
                           .Computed = limited.Computed,
                           .ByLists = measure ? 0 : limited.ByLists};
    });
}

std::optional<TLabels> LoadLabels(const std::string& name, const std::function<TLabels()>& load) {
    // No label file gives nothing, which differs from a file that was read and labels no node:
    // only the second can lead to the note of NoteLabelsOfNoNode.
    if (!load) return std::nullopt;
    return InStep(name, "out of memory while loading " + Quoted(name),
                  [&] { return std::optional<TLabels>(load()); });
}

// Filled by LoadInput, Ratings before the rest. Users and Items hold similarity rows numbered like
// the ids in Ratings, and WriteListsGraph empties them.
struct TListsInput {
    std::optional<TRatingList> Ratings;
    TSparseRows Users;
    TSparseRows Items;
    int ComputedUsers = 0;
    int ComputedItems = 0;
    int UsersByLists = 0;
    int ItemsByLists = 0;
    std::optional<TLabels> UserLabels;
    std::optional<TLabels> ItemLabels;
};

// "1 user", "2 items"
std::string Count(int count, std::string_view kind) {
    // Zero takes the plural, as in "0 items".
    return std::to_string(count) + " " + std::string(kind) + (count == 1 ? "" : "s");
}

// Step 1's lines on the rows that the lists alone did not settle.
void WriteHowRowsWereDecided(const TListsInput& input, TConsole& console) {
    // One count above zero is enough for the line, and both are then printed: 3 and 0 give "3
    // users and 0 items".
    if (input.ComputedUsers + input.ComputedItems > 0)
        console.Write("    The rows of " + Count(input.ComputedUsers, "user") + " and " +
                      Count(input.ComputedItems, "item") +
                      " computed from the ratings, where the lists stop short of what the "
                      "neighbour limit needs.\n");
    if (input.UsersByLists + input.ItemsByLists > 0)
        console.Write("    " + Count(input.UsersByLists, "user") + " and " +
                      Count(input.ItemsByLists, "item") +
                      " decided by their lists alone, which do not say how they were made "
                      "(--exact refuses that).\n");
}

// Step 1's loading: the ratings, then both lists, their limits and the label files side by
// side; a failure is the one that doing them one after another meets first.
TListsInput LoadInput(const TListsArguments& a, const TListsSources& sources, int limit,
                      double threshold, TConsole& console) {
    TListsInput input;
    const std::string& ratings = sources.RatingsName;
    InStep(ratings, "out of memory while loading " + Quoted(ratings),
           [&] { input.Ratings.emplace(sources.Ratings()); });
    // Shared by the two list loads below, so a run that computes rows of both kinds converts the
    // ratings once. It refers to input.Ratings, which must not be replaced until the loads are
    // done.
    TLazyRatings ratingsForRows(*input.Ratings);
    // Each load writes members of input that no other load touches, and they only read the
    // ratings. The order of this array is the order in which failures count: users, items, user
    // labels, item labels.
    const std::function<void()> loads[] = {
        [&] {
            TLoadedKind users =
                LoadKind(sources.Users, sources.UsersName, "user", input.Ratings->Users(), limit,
                         threshold, a, ratingsForRows);
            input.Users = std::move(users.Rows);
            input.ComputedUsers = users.Computed;
            input.UsersByLists = users.ByLists;
        },
        [&] {
            TLoadedKind items =
                LoadKind(sources.Items, sources.ItemsName, "item", input.Ratings->Items(), limit,
                         threshold, a, ratingsForRows);
            input.Items = std::move(items.Rows);
            input.ComputedItems = items.Computed;
            input.ItemsByLists = items.ByLists;
        },
        [&] { input.UserLabels = LoadLabels(sources.UserLabelsName, sources.UserLabels); },
        [&] { input.ItemLabels = LoadLabels(sources.ItemLabelsName, sources.ItemLabels); },
    };
    CallSideBySide(loads, 1);
    // Written after the loads have ended and not from within them, so the console's lines do not
    // depend on which load finishes first.
    WriteHowRowsWereDecided(input, console);
    return input;
}

// A label file that labels none of its kind's nodes was meant for the other kind, or writes the
// ids otherwise than the ratings do; the run goes on with the ids as labels, and says so.
void NoteLabelsOfNoNode(const std::optional<std::string>& file,
                        const std::optional<TLabels>& labels, const TIdList& ids,
                        std::string_view kind, TConsole& console) {
    // With no label file, or no node to label, there is nothing to tell. One id found is enough to
    // end the search below without a note.
    if (!labels || ids.Count() == 0) return;
    for (int k = 0; k < ids.Count(); ++k)
        if (labels->Find(ids[k]) != nullptr) return;
    // file is set whenever labels is, because FileSources makes a loading function only for a
    // label file that was given.
    console.Write("    " + Quoted(*file) + " labels none of the " + std::string(kind) +
                  "s: they are labelled with their ids.\n");
}

// The label of node k of ids: the label file's, or the id as written.
std::string_view LabelOf(const TIdList& ids, const std::optional<TLabels>& labels, int k) {
    // The returned view points into labels or ids, so both must outlive its use.
    if (labels) {
        if (const std::string* label = labels->Find(ids[k])) return *label;
    }
    return ids[k];
}

// The kept nodes of one kind, labelled by their label file or by their ids; labelled by a file,
// a node's data reference is its id, so that what shows the document can still tell it.
void WriteKeptNodes(TLineSink& document, const TIdList& ids, const std::optional<TLabels>& labels,
                    const TKeptNodes& kept, const TNodeLook& look, TConsole& console) {
    // n counts the kept nodes and node(n) is the place in the full id list. With nodes 0, 2 and 5
    // kept, n = 1 gives node 2, and the label and the id are looked up there.
    const auto node = [&](int n) { return kept.Kept[static_cast<std::size_t>(n)]; };
    const std::function<std::string_view(int)> id = [&](int n) { return ids[node(n)]; };
    // The last argument is an empty function when the kind has no label file. With one, every kept
    // node gets its id as reference, also a node that the file does not label.
    WriteNodes(
        document, static_cast<int>(kept.Kept.size()),
        [&](int n) { return LabelOf(ids, labels, node(n)); }, look.Prefix, look.LineColour,
        look.FillColour, look.Image, kNoDataReference, console,
        labels ? id : std::function<std::string_view(int)>());
}

// Steps 1 (its end) to 6 and the document's tail.
void WriteListsGraph(TListsInput& input, bool showIsolated, TLineSink& document,
                     TConsole& console) {
    const TRatingList& ratings = *input.Ratings;
    // Pruning looks at both kinds and the ratings together, so it needs both full sets of rows and
    // must come before either is cut down.
    const TKeptUsersAndItems kept =
        PruneListedNodes(input.Users, input.Items, ratings, showIsolated);
    const TSparseRows users = KeptRows(input.Users, kept.Users);
    const TSparseRows items = KeptRows(input.Items, kept.Items);
    // The full rows are given up once the kept ones exist, before the document grows. This uses
    // input up: a second call with it would find no similarities.
    input.Users = TSparseRows();
    input.Items = TSparseRows();

    // The writers refer to the locals above and to input, which is sound because WriteGraphSteps
    // calls them before this function returns.
    const TGraphWriters writers = {
        .UsersNodes =
            [&] {
                WriteKeptNodes(document, ratings.Users(), input.UserLabels, kept.Users, kUserNodes,
                               console);
            },
        .ItemsNodes =
            [&] {
                WriteKeptNodes(document, ratings.Items(), input.ItemLabels, kept.Items, kItemNodes,
                               console);
            },
        .EdgesAmongUsers =
            [&] {
                WriteEdgesWithin(document, users, kUserNodes.Prefix, kUserEdgeColour,
                                 kEdgeLineStyle, showIsolated, console);
            },
        .EdgesAmongItems =
            [&] {
                WriteEdgesWithin(document, items, kItemNodes.Prefix, kItemEdgeColour,
                                 kEdgeLineStyle, showIsolated, console);
            },
        .EdgesBetween =
            [&] {
                // These edges come from the ratings, whose rows and indices are numbered over all
                // users and items. NodeOf of each kind is passed along to relate those numbers to
                // the kept nodes.
                WriteEdgesBetween(
                    document, ratings.ByUser().Rows(),
                    [&](int u) { return ratings.ByUser().IndicesOf(u); }, kept.Users.NodeOf,
                    kept.Items.NodeOf, kUserNodes.Prefix, kItemNodes.Prefix, kBetweenEdgeColour,
                    kEdgeLineStyle, console);
            },
    };
    WriteGraphSteps(writers, document, console);
}

}  // namespace

TTopListRows TopListOfText(std::string_view text, const TIdList& nodes, std::string_view kind,
                           const std::string& name) {
    // The text is gone through twice, for its rows and for how it was made. The members are
    // initialized in order, so an error in the rows is raised first.
    return {.Rows = ReadTopKList(text, nodes, kind, name), .Making = TopKListMaking(text)};
}

// The functions for the two lists hold views, not copies, so the bytes behind them must stay until
// LoadInput has called them. The names are copied. The label functions are left empty, so nodes
// made from these sources carry their ids as labels.
TListsSources ListsOfBytes(const TListsInMemory& lists) {
    const auto topList = [](std::string_view text, const std::string& name) {
        return [text, name](const TIdList& nodes, std::string_view kind) {
            return TopListOfText(text, nodes, kind, name);
        };
    };
    return {.RatingsName = lists.RatingsName,
            .UsersName = lists.UsersName,
            .ItemsName = lists.ItemsName,
            .Ratings = [text = lists.Ratings,
                        name = lists.RatingsName] { return TRatingList(text, name); },
            .Users = topList(lists.Users, lists.UsersName),
            .Items = topList(lists.Items, lists.ItemsName),
            .UserLabelsName = {},
            .ItemLabelsName = {},
            .UserLabels = {},
            .ItemLabels = {}};
}

std::string ListsGraphDocument(const TListsSources& sources, double threshold, int neighbourLimit,
                               bool showIsolated, bool acceptCutLists, const std::string& graphId,
                               TConsole& console) {
    // Exact stays false, so a list that does not say how it was made is never refused here for
    // being cut short: what it holds decides.
    TListsArguments arguments;
    arguments.AcceptCutLists = acceptCutLists;
    TStringList document;
    WriteDocumentHead(document, graphId);
    TListsInput input = LoadInput(arguments, sources, neighbourLimit, threshold, console);
    return InStep("", "out of memory while writing the graph", [&] {
        // The document is collected in memory because the caller gets it back as one string.
        WriteListsGraph(input, showIsolated, document, console);
        return document.Text();
    });
}

int RunLists(const std::vector<std::string>& arguments, TConsole& console) {
    const std::optional<TListsArguments> parsed = ParseArguments(arguments);
    if (!parsed) {
        console.Write(kUsage);
        console.Write(kRule);
        return 1;
    }
    const std::vector<std::string>& p = parsed->Positional;
    const double threshold = ConvertThreshold(p[3]);
    const int neighbourLimit = ConvertNeighbourLimit(p[4]);
    const bool showIsolated = p[5] == "show";

    const std::string& ratings = p[0];
    const std::string graphId = RemoveFileExt(ExtractFileName(ratings));
    const std::string graphPath = ChangeFileExt(ratings, ".xml");
    const std::string pagePath = ChangeFileExt(ratings, ".html");
    // Label files count as inputs too, so neither output may replace them, and they are listed on
    // the console after the three main files.
    std::vector<std::string> inputs = {p[0], p[1], p[2]};
    if (parsed->UserLabels) inputs.push_back(*parsed->UserLabels);
    if (parsed->ItemLabels) inputs.push_back(*parsed->ItemLabels);
    RefuseOverwritingInputs({graphPath, pagePath}, inputs);
    RefuseNamingAfter(ratings,
                      "orbitrelle has no option that names the document, so give the "
                      "ratings as a file");

    console.Write("(1/7) Loading the following files.\n");
    for (const std::string& input : inputs) WriteNameLine(console, input);
    // The numbers and paths are checked by now, so a wrong argument does not cost a long load.
    TListsInput input =
        LoadInput(*parsed, FileSources(*parsed), neighbourLimit, threshold, console);
    NoteLabelsOfNoNode(parsed->UserLabels, input.UserLabels, input.Ratings->Users(), "user",
                       console);
    NoteLabelsOfNoNode(parsed->ItemLabels, input.ItemLabels, input.Ratings->Items(), "item",
                       console);
    InStep("", "out of memory while writing the graph", [&] {
        // Decided before any output is opened. Both branches write the same head and steps, and
        // differ only in where the lines are kept until step 7.
        if (IsNewOrRegularFile(graphPath)) {
            // Written to its file as its lines are made: the document, several times the
            // ratings, is never held whole, and the writing is done when the lines are.
            TLinesToFile document(graphPath);
            WriteDocumentHead(document, graphId);
            WriteListsGraph(input, showIsolated, document, console);
            // Commit is handed over as the save, so the graph gets its final name in step 7, after
            // the file names are printed and before the page is written.
            SaveGraphFiles([&] { document.Commit(); }, graphId, graphPath, pagePath, console);
        } else {
            // A device or a pipe is opened when saving, as it always was.
            TStringList document;
            WriteDocumentHead(document, graphId);
            WriteListsGraph(input, showIsolated, document, console);
            SaveGraphFiles(document, graphId, graphPath, pagePath, console);
        }
    });
    // Reached only when loading, writing and saving raised nothing, since errors leave this
    // function as exceptions.
    WriteClosingBlock(console);
    return 0;
}

}  // namespace orbitrelle
