/*
 * Holds the graph readers to one another: the streaming reader to a DOM reading by pugixml, and
 * the line reader, which gives nothing for a document it does not take, to the streaming reader.
 * Helpers build a document around a body or from fixed lines, feed a text in pieces of a chosen
 * size, and turn a reading into a value, graph or error with its line, so that two readings
 * compare field by field. Further tests bound what reading costs in searched bytes, memory and
 * time, and state outright what encodings, the cap on similarity edges and broken documents must
 * give.
 */
#include "view/reading/GraphXmlReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>

#include "graph/DocumentFrame.h"
#include "graph/WriteEdgesBetween.h"
#include "graph/WriteEdgesWithin.h"
#include "graph/WriteNodes.h"
#include "platform/Console.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/TStringList.h"
#include "testing/CollidingIds.h"
#include "testing/FolderFiles.h"
#include "testing/Sanitizers.h"
#include "testing/TTempDir.h"
#include "view/reading/GraphLineReader.h"

namespace orbitrelle {
namespace {

using ::testing::HasSubstr;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\"?>\r\n\r\n<!DOCTYPE GraphXML SYSTEM \"GraphXML.dtd\">\r\n\r\n"
           "<GraphXML>\r\n  <graph id=\"g\">\r\n" +
           body + "  </graph>\r\n</GraphXML>\r\n";
}

// Feeds the text in pieces of the given size, and counts how often it was played.
struct TPieces {
    // A view: the text has to outlive each reading that plays it.
    std::string_view Text;
    // Must be above 0, or the loop below never moves on. A text of 7 bytes with size 3 is given as
    // 3, 3 and 1 bytes.
    std::size_t Size;
    // A pointer, because the reader holds this object as a copy inside a std::function and calls
    // it as const; the count still reaches the test's own variable.
    int* Plays;
    void operator()(const std::function<void(std::string_view)>& piece) const {
        // Counted before the first piece goes out, so that a play the reader breaks off with an
        // exception, as it does at the first bytes that are not UTF-8, counts too.
        ++*Plays;
        for (std::size_t at = 0; at < Text.size(); at += Size) piece(Text.substr(at, Size));
    }
};

// The reader as it was, holding the whole document: what the streaming reader must match.
ViewGraph ReadWithDom(const std::string& text) {
    // Takes only sound documents: it reports no missing or repeated name, and an edge end that
    // names no node leaves by the exception of at(). All nodes are read before the first edge, so
    // an edge may stand ahead of its nodes.
    pugi::xml_document document;
    // The encoding is fixed, so pugixml does not guess it from the bytes. Its default parsing
    // passes over the DOCTYPE and drops text of white space alone, which is how the streaming
    // reader comes to an empty label for two blanks.
    EXPECT_TRUE(
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
    // In pugixml a child or attribute that is missing gives an empty handle, whose value is the
    // empty text, so the look-ups below can be chained without tests. Where a name occurs twice,
    // child() takes the first, as the streaming reader does with labels and styles.
    const pugi::xml_node graphNode = document.child("GraphXML").child("graph");
    ViewGraph graph{.Id = graphNode.attribute("id").value(), .Nodes = {}, .Edges = {}};
    std::unordered_map<std::string, std::uint32_t> indexOfName;
    for (const pugi::xml_node node : graphNode.children("node")) {
        const pugi::xml_node style = node.child("style");
        indexOfName[node.attribute("name").value()] =
            static_cast<std::uint32_t>(graph.Nodes.size());
        graph.Nodes.push_back(
            {.Name = node.attribute("name").value(),
             .Label = node.child("label").text().get(),
             .LineColour = style.child("line").attribute("colour").value(),
             .FillColour = style.child("fill").attribute("colour").value(),
             .Image = style.child("fill").attribute("xlink:href").value(),
             .Reference = node.child("dataref").child("ref").attribute("xlink:href").value(),
             .Kind = NodeKindOfName(node.attribute("name").value())});
    }
    for (const pugi::xml_node edge : graphNode.children("edge")) {
        const pugi::xml_node line = edge.child("style").child("line");
        const std::uint32_t source = indexOfName.at(edge.attribute("source").value());
        const std::uint32_t target = indexOfName.at(edge.attribute("target").value());
        // An edge without a linewidth counts as 1 wide, the width that the streaming reader gives
        // it too.
        const double width = line.attribute("linewidth").as_double(1);
        graph.AddEdge(source, target, edge.child("label").text().get(),
                      EdgeKindOf(width, graph.Nodes[source].Kind, graph.Nodes[target].Kind),
                      {.LineStyle = line.attribute("linestyle").value(),
                       .Colour = line.attribute("colour").value(),
                       .LineWidth = width});
    }
    return graph;
}

// A graph read, or the error of the reading with its line.
struct TReading {
    // Empty exactly when the reading raised an Exception; Error and Line then tell which.
    std::optional<ViewGraph> Graph;
    std::string Error;
    // Stays 0 for a graph that was read, and is 0 as well for an error that concerns no line.
    int Line = 0;
};

// Turns only Exception into a value. Anything else that the reading raises passes through and
// fails the test that called it.
template <typename Read>
TReading Reading(Read read) {
    try {
        return {.Graph = read(), .Error = {}, .Line = 0};
    } catch (const Exception& error) {
        return {.Graph = std::nullopt, .Error = error.what(), .Line = error.Context().Line};
    }
}

void ExpectSameGraph(const ViewGraph& read, const ViewGraph& expected);

void ExpectSameReading(const TReading& read, const TReading& expected) {
    EXPECT_EQ(read.Error, expected.Error);
    EXPECT_EQ(read.Line, expected.Line);
    // Ends the comparison when only one of the two has a graph; the next line tests one side and
    // then dereferences both.
    ASSERT_EQ(read.Graph.has_value(), expected.Graph.has_value());
    if (read.Graph) ExpectSameGraph(*read.Graph, *expected.Graph);
}

void ExpectSameGraph(const ViewGraph& read, const ViewGraph& expected) {
    EXPECT_EQ(read.Id, expected.Id);
    // An assertion and not an expectation, since the loop indexes both vectors by the size of the
    // first.
    ASSERT_EQ(read.Nodes.size(), expected.Nodes.size());
    for (std::size_t i = 0; i < read.Nodes.size(); ++i) {
        const ViewNode& a = read.Nodes[i];
        const ViewNode& b = expected.Nodes[i];
        EXPECT_EQ(
            std::tie(a.Name, a.Label, a.LineColour, a.FillColour, a.Image, a.Reference, a.Kind),
            std::tie(b.Name, b.Label, b.LineColour, b.FillColour, b.Image, b.Reference, b.Kind))
            << "node " << i;
    }
    ASSERT_EQ(read.Edges.size(), expected.Edges.size());
    for (std::size_t i = 0; i < read.Edges.size(); ++i) {
        const ViewEdge& a = read.Edges[i];
        const ViewEdge& b = expected.Edges[i];
        // Labels and looks are compared by what their numbers stand for, not by the numbers, so
        // two readers may number them differently. std::tie binds only to lvalues, so LabelOf and
        // LookOf have to go on returning references.
        EXPECT_EQ(std::tie(a.Source, a.Target, read.LabelOf(a), read.LookOf(a), a.Kind),
                  std::tie(b.Source, b.Target, expected.LabelOf(b), expected.LookOf(b), b.Kind))
            << "edge " << i;
        // The weight is the number read from the label, 0.9 for "0.90", so a reader could have the
        // text right and the weight wrong.
        EXPECT_EQ(read.WeightOf(a), expected.WeightOf(b)) << "edge " << i;
    }
    // Only the graph under test is looked at. This makes the helper fit for readings without a
    // cap: one that left edges out fails here even where the edges it kept agree.
    EXPECT_EQ(read.LeftOutEdges, 0u);
}

TEST(GraphXmlReader, ReadsInPiecesWhatTheWholeDocumentHolds) {
    std::vector<std::string> files = {ORBITRELLE_VIEW_FIXTURES "/sample.xml"};
    for (const auto& entry :
         std::filesystem::directory_iterator(ORBITRELLE_VIEW_FIXTURES "/../../tests/fixtures")) {
        // Folders that hold no expected document are passed over.
        if (std::filesystem::exists(entry.path() / "expected.xml")) {
            files.push_back((entry.path() / "expected.xml").string());
        }
    }
    // Without this, a moved or emptied fixture folder would leave the loop almost nothing to do
    // and the test would still pass.
    ASSERT_GT(files.size(), 10u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string text = ReadBytes(file);
        const ViewGraph expected = ReadWithDom(text);
        // Pieces of one byte split each tag, entity and UTF-8 sequence at each place it can be
        // split; the last size gives the document as one piece.
        for (const std::size_t size :
             {std::size_t{1}, std::size_t{2}, std::size_t{7}, text.size()}) {
            int plays = 0;
            ExpectSameGraph(ReadGraphXml(TPieces{text, size, &plays}), expected);
            // One play means that the text was taken as UTF-8 however it was cut. A sequence
            // misjudged at a cut would bring the second play, as Windows-1252.
            EXPECT_EQ(plays, 1) << size;
        }
    }
}

// The main program's document of three users, two items, their edges and the frame, with
// line breaks of the given kind.
std::string OwnDocument(std::string_view lineBreak) {
    // Each line adds a case: a label of blanks, an empty colour, a node without a fill, one with a
    // data reference, the five named entities, a node of no kind, "target =" beside "target=", a
    // decimal comma, a width of 2.5, and empty or blank lines among the edges. Other tests find
    // their places in this text by searching for parts of it, so a changed line can move or break
    // them.
    const std::string lines[] = {
        "<?xml version=\"1.0\"?>",
        "",
        "<!DOCTYPE GraphXML SYSTEM \"GraphXML.dtd\">",
        "",
        "<GraphXML>",
        "  <graph id=\"own\">",
        "",
        "    <node name=\"row_0\"><label>U1</label><style><line colour=\"#000000\" /><fill "
        "colour=\"#ffdddd\" xlink:href=\"row_image.png\" /></style></node>",
        "    <node name=\"row_1\"><label>  </label><style><line colour=\"\" /><fill "
        "xlink:href=\"i.png\" /></style><dataref><ref xlink:show=\"new\" "
        "xlink:href=\"base/U2/\" /></dataref></node>",
        "    <node name=\"row_2\"><label>Zo\xC3\xAB</label><style><line colour=\"#000000\" "
        "/></style></node>",
        "",
        "    <node name=\"column_0\"><label>I &amp; &lt;1&gt; "
        "&quot;q&quot;&apos;</label><style><line colour=\"#000000\" /><fill "
        "colour=\"#ddddff\" /></style></node>",
        "    <node name=\"x\"><label></label><style><line colour=\"#000000\" /></style></node>",
        "",
        "    <edge source=\"row_0\" target =\"row_1\"><label>0.90</label><style><line "
        "linewidth=\"1\" linestyle=\"line\" colour=\"#ff0000\" /></style></edge>",
        "    <edge source=\"row_1\" target=\"row_2\"><label></label><style><line "
        "linewidth=\"0\" linestyle=\"dotted\" colour=\"white\" /></style></edge>",
        "",
        "  ",
        "    <edge source=\"row_2\" target =\"column_0\"><label></label><style><line "
        "linewidth=\"1\" linestyle=\"line\" colour=\"#bbbbbb\" /></style></edge>",
        "    <edge source=\"x\" target =\"row_0\"><label>-1,00</label><style><line "
        "linewidth=\"2.5\" linestyle=\"line\" colour=\"#bbbbbb\" /></style></edge>",
        "",
        "  </graph>",
        "</GraphXML>"};
    std::string text;
    // The last line gets its break too. The line reader asks for it: a document that ends right
    // after the closing GraphXML tag is among those it has to leave.
    for (const std::string& line : lines) text += line + std::string(lineBreak);
    return text;
}

TEST(GraphLineReader, ReadsTheMainProgramsDocumentsInAnyPiecesAsTheStreamingReaderDoes) {
    testing_support::TTempDir dir;
    std::string bare = OwnDocument("\n");  // no declaration, no document type
    bare.erase(0, bare.find("<GraphXML>"));
    std::vector<std::string> texts = {OwnDocument("\r\n"), OwnDocument("\n"), bare};
    for (const auto& entry :
         std::filesystem::directory_iterator(ORBITRELLE_VIEW_FIXTURES "/../../tests/fixtures")) {
        if (std::filesystem::exists(entry.path() / "expected.xml")) {
            texts.push_back(ReadBytes((entry.path() / "expected.xml").string()));
        }
    }
    std::size_t plain = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 200));
        const std::string path = (dir.Path() / "doc.xml").string();
        WriteBytes(path, text);
        const TRandomAccessFile file(path);
        const ViewGraph expected = ReadGraphXml(text);
        EXPECT_TRUE(ReadGraphLines(file));  // of the form
        // Pieces that split lines anywhere, at their breaks, and none at all (a byte a piece
        // and a few bytes only in the small documents: each piece costs a read).
        std::vector<std::size_t> sizes = {141, 142, 4099, text.size()};
        // Put in front, so that the size of the whole text stays last. The count of documents read
        // whole relies on that: a failure at a smaller size leaves the loop before it is reached.
        if (text.size() < 5000) sizes.insert(sizes.begin(), {1, 2, 13});
        for (const std::size_t size : sizes) {
            const std::optional<ViewGraph> read = ReadGraphLines(file, size);
            const std::optional<ViewGraph> inMemory = ReadGraphLines(text, size);
            // The file and the text in memory must agree on whether the document is of the form,
            // before their graphs are compared.
            EXPECT_EQ(read.has_value(), inMemory.has_value()) << size;
            // Nothing to compare, and the dereferences below would be undefined. The document is
            // then missing from the count, so the check after the loop fails as well.
            if (!read || !inMemory) break;
            ExpectSameGraph(*read, expected);
            ExpectSameGraph(*inMemory, expected);
            plain += size == text.size();
        }
        ExpectSameGraph(ReadGraphXmlFile(path), expected);
        ExpectSameGraph(ReadGraphXmlText(text), expected);
    }
    // Every document the main program wrote is read on the fast path whole.
    EXPECT_EQ(plain, texts.size());
    // The file object is a temporary that is gone after this statement; the path still holds the
    // last document written in the loop.
    EXPECT_TRUE(ReadGraphLines(TRandomAccessFile((dir.Path() / "doc.xml").string()), 100));
}

// Whatever graph/'s writers put in a document, in every form of node and edge they write (labels
// with markup and UTF-8, each fill, a data reference from a base or a node's own, similarity,
// joining and user-item edges),
// the line reader reads it whole as the streaming reader does.
TEST(GraphLineReader, ReadsEveryLineTheDocumentWritersWrite) {
    // Five labels for the five users; the three items take the first three. They cover markup and
    // both kinds of quote, no text, blanks alone, UTF-8 and plain text.
    const std::vector<std::string> labels = {"U & <1> \"q\" 'a'", "", "  ", "Zo\xC3\xAB", "u"};
    struct TLooks {
        std::string_view Fill, Image, Reference;
        bool Own = false;  // each node's label as its reference
    };
    const TLooks looks[] = {{"#ffdddd", "row_image.png", ""},
                            {"", "a&b.png", ""},
                            {"#ddddff", "", "base/<x>/"},
                            {"", "", ""},
                            {"#ffdddd", "row_image.png", "", true}};
    for (const TLooks& look : looks) {
        SCOPED_TRACE(look.Fill.data());
        TStringList document;
        std::string shown;
        TConsole console(&shown);
        WriteDocumentHead(document, "id & <id>");
        // Gives views into labels, which outlives the writing of the document.
        const auto label = [&](int i) {
            return std::string_view(labels[static_cast<std::size_t>(i)]);
        };
        // For a look without references of its own this is an empty std::function, which the
        // writers are handed as it is.
        const std::function<std::string_view(int)> own =
            look.Own ? std::function<std::string_view(int)>(label) : nullptr;
        WriteNodes(document, 5, label, "row_", "#000000", look.Fill, look.Image, look.Reference,
                   console, own);
        WriteNodes(document, 3, label, "column_", "#000000", look.Fill, look.Image, look.Reference,
                   console, own);
        // Users 0-1 and 2-3 similar, 4 alone: joining edges chain the three components.
        TSparseRows similar;
        // Each similar pair stands in the rows of both its users, and user 4 has an empty row. The
        // row is ended for that one too, so that row numbers stay user numbers.
        for (const auto& row : std::vector<std::vector<TSparseCell>>{
                 {{1, 0.5}}, {{0, 0.5}}, {{3, -0.25}}, {{2, -0.25}}, {}}) {
            similar.Cells.insert(similar.Cells.end(), row.begin(), row.end());
            similar.EndRow();
        }
        WriteEdgesWithin(document, similar, "row_", "#ff0000", "line", false, console);
        // Five ratings in all; user 2 has none, so the writer also meets an empty span.
        const std::vector<std::vector<int>> rated = {{0, 2}, {1}, {}, {0}, {2}};
        WriteEdgesBetween(
            document, 5,
            [&](int u) { return std::span<const int>(rated[static_cast<std::size_t>(u)]); },
            {0, 1, 2, 3, 4}, {0, 1, 2}, "row_", "column_", "#bbbbbb", "line", console);
        WriteDocumentTail(document);

        const std::string text = document.Text();
        const ViewGraph expected = ReadGraphXml(text);
        ASSERT_EQ(expected.Nodes.size(), 8u);
        if (look.Own) {
            // The label holds an ampersand, angle brackets and quotes. To find it unchanged here,
            // the writer must have escaped it in the attribute and the reader must have undone
            // that.
            EXPECT_EQ(expected.Nodes[0].Reference, labels[0]);
        }
        // Two similarity edges, 0-1 and 2-3, each written once though it stands in two rows; two
        // joining edges for three components; and one edge for each of the five ratings.
        ASSERT_EQ(expected.Edges.size(), 2u + 2u + 5u);
        EXPECT_EQ(std::count_if(expected.Edges.begin(), expected.Edges.end(),
                                [](const ViewEdge& e) { return e.Kind == EdgeKind::Joining; }),
                  2);
        const std::optional<ViewGraph> lines = ReadGraphLines(text);
        ASSERT_TRUE(lines);
        ExpectSameGraph(*lines, expected);
    }
}

// Node names and edge labels crafted to collide under the standard string hash cost what random
// ones do, in both readers (at 2^15 names, where a scan per look-up already costs tens of times
// more, so that six readings of each stay quick).
TEST(GraphXmlReader, NamesCraftedToCollideTakeNoLongerThanRandomOnes) {
    // The ids go into the text as they are, so they must hold nothing that needs escaping in XML.
    const auto document = [](const std::vector<std::string>& ids) {
        std::string body;
        for (const std::string& id : ids) {
            body += "    <node name=\"" + id +
                    "\"><label>n</label><style><line colour=\"#000000\" /></style></node>\r\n";
        }
        // One edge for every eight names, from the one before to the one at k. With 16 names k is
        // 1 and 9, which makes two edges, the 16 / 8 that the check below expects. The label is a
        // crafted id as well, so the table of labels meets the collisions and not only the table
        // of names.
        for (std::size_t k = 1; k < ids.size(); k += 8) {
            body += "    <edge source=\"" + ids[k - 1] + "\" target=\"" + ids[k] + "\"><label>" +
                    ids[k] +
                    "</label><style><line linewidth=\"1\" linestyle=\"line\" "
                    "colour=\"#ff0000\" /></style></edge>\r\n";
        }
        return Document(body);
    };
    // An ASSERT returns from this lambda alone, which is why it has to give back nothing.
    const auto readBoth = [&](const std::vector<std::string>& ids) {
        const std::string text = document(ids);
        const std::optional<ViewGraph> lines = ReadGraphLines(text);
        ASSERT_TRUE(lines);
        ASSERT_EQ(lines->Edges.size(), ids.size() / 8);
        ASSERT_EQ(ReadGraphXmlText(text).Nodes.size(), ids.size());
    };
    EXPECT_LT(testing_support::CollidingOverRandom(std::size_t{1} << 15, readBoth), 2.0);
}

TEST(GraphLineReader, LeavesWhatIsNotOfTheFormToTheStreamingReaderWithItsErrors) {
    const std::string own = OwnDocument("\r\n");
    // Changes a copy at the first place where the text occurs, so each case differs from a good
    // document in one spot. A text that is not found fails the expectation, and the replace then
    // raises std::out_of_range.
    const auto replaced = [&](std::string_view what, std::string_view by) {
        std::string text = own;
        const std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what;
        return text.replace(at, what.size(), by);
    };
    // A second copy of the document's first edge line, to stand ahead of the late node.
    const std::string edge =
        "    <edge source=\"row_0\" target =\"row_1\"><label>0.90</label><style><line "
        "linewidth=\"1\" linestyle=\"line\" colour=\"#ff0000\" /></style></edge>\r\n";
    // Not all of these are errors. A comment after the root, a declared encoding, one more
    // attribute or a missing last line break is good XML that the streaming reader accepts; the
    // line reader must still leave it.
    const std::string cases[] = {
        replaced("<label>U1<", "<label>U&#38;1<"),            // a character reference
        replaced("<label>U1<", "<label>U&nbsp;1<"),           // an entity of no definition
        replaced("<label>U1<", "<label>U&1<"),                // malformed
        replaced("<label>U1<", "<label>U<b/>1<"),             // an element in a label
        replaced("<label>U1<", "<label>U\t1<"),               // a tab
        replaced("<label>U1<", "<label>Andr\xE9<"),           // Windows-1252
        replaced("<label>U1<", "<label>\xEF\xBF\xBE<"),       // U+FFFE
        replaced("name=\"row_1\"", "name=\"row_0\""),         // a name given twice
        replaced("target =\"row_1\"", "target =\"row_9\""),   // an end that names no node
        replaced("target =\"row_1\"", "target =\"row_01\""),  // the same
        replaced("  </graph>", edge + "    <node name=\"late\"/>\r\n  </graph>"),
        replaced("</GraphXML>\r\n", "</GraphXML>\r\n<!-- after -->\r\n"),
        replaced("</GraphXML>\r\n", "</GraphXML>"),
        replaced("  </graph>\r\n", ""),
        replaced("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        replaced(" colour=\"#ff0000\" />", " colour=\"#ff0000\" extra=\"1\" />"),
        replaced("linewidth=\"1\" linestyle", "linewidth=\"1\"  linestyle"),
        replaced("\r\n    <edge source=\"row_1\"", "\r    <edge source=\"row_1\""),
    };
    testing_support::TTempDir dir;
    const std::string path = (dir.Path() / "doc.xml").string();
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        WriteBytes(path, text);
        // The answer may not depend on where pieces begin: at each byte, several times inside a
        // line, or once for the whole text.
        for (const std::size_t size : {std::size_t{1}, std::size_t{50}, text.size()}) {
            EXPECT_FALSE(ReadGraphLines(TRandomAccessFile(path), size)) << size;
            EXPECT_FALSE(ReadGraphLines(text, size)) << size;
        }
        // Compared with the overload that only streams, so falling back must give the same graph,
        // or the same error text and line, as if the line reader had never been tried.
        ExpectSameReading(Reading([&] { return ReadGraphXmlFile(path); }),
                          Reading([&] { return ReadGraphXml(text); }));
        ExpectSameReading(Reading([&] { return ReadGraphXmlText(text); }),
                          Reading([&] { return ReadGraphXml(text); }));
    }
}

TEST(GraphLineReader, ReadsAPipeOnceWhateverItsEncoding) {
    // Not UTF-8: the document is read a second time, from the copy of what the pipe gave.
    const std::string text = Document("<node name=\"row_0\"><label>Andr\xE9</label></node>\r\n");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // A pipe holds a limited number of bytes, and nothing drains it until the reading below
    // starts. A write on the same thread could wait for ever once the pipe is full.
    std::thread writer([&] {
        for (std::size_t at = 0; at < text.size();) {
            // A write to a pipe may take fewer bytes than it is given, so the loop goes on from
            // what was taken.
            const ssize_t put = write(ends[1], text.data() + at, text.size() - at);
            if (put <= 0) break;
            at += static_cast<std::size_t>(put);
        }
        // The reader sees the end of the input only when the writing end is closed; without this
        // it would wait for more.
        close(ends[1]);
    });
    const ViewGraph graph = ReadGraphXmlFile("/dev/fd/" + std::to_string(ends[0]));
    // Joined before the reading end is closed: a write to a pipe that nobody can read any more
    // raises SIGPIPE, which by default ends the process.
    writer.join();
    close(ends[0]);
    ASSERT_EQ(graph.Nodes.size(), 1u);
    EXPECT_EQ(graph.Nodes[0].Label, "Andr\xC3\xA9");
}

// A line of many megabytes, an edge's or a node's, read in small pieces that each end far inside
// it, has each of its bytes searched for the line break a few times at most (a reader that
// searched the line again for each part it read searched it thousands of times).
TEST(GraphLineReader, SearchesALongLineForItsEndOnce) {
    // 8 MiB in pieces of 64 KiB puts about 128 pieces inside one line. Searching the rest of the
    // line anew from each would add up to about 516 MiB, some 64 times the text, far beyond the
    // four times allowed below.
    constexpr std::size_t kLength = std::size_t{8} << 20;
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    const std::string label(kLength, 'x');
    const auto document = [&](bool edge) {
        return Document("    <node name=\"row_0\"><label>" + (edge ? "U" : label) +
                        "</label><style><line colour=\"#000000\" /></style></node>\r\n"
                        "    <node name=\"row_1\"><label>U</label><style><line "
                        "colour=\"#000000\" /></style></node>\r\n\r\n"
                        "    <edge source=\"row_0\" target=\"row_1\"><label>" +
                        (edge ? label : "0.5") +
                        "</label><style><line linewidth=\"1\" linestyle=\"line\" "
                        "colour=\"#ff0000\" /></style></edge>\r\n");
    };
    for (const bool edge : {true, false}) {
        SCOPED_TRACE(edge ? "edge" : "node");
        const std::string text = document(edge);
        // The counter runs for the whole process and other tests add to it, so only the difference
        // counts.
        const std::uint64_t before = GraphLineBytesSearched();
        const std::optional<ViewGraph> graph = ReadGraphLines(text, kPiece);
        const std::uint64_t searched = GraphLineBytesSearched() - before;
        ASSERT_TRUE(graph);
        EXPECT_EQ(edge ? graph->LabelOf(graph->Edges[0]) : graph->Nodes[0].Label, label);
        // The lower bound shows that the counter takes part at all; a counter stuck at 0 would
        // pass the upper one.
        EXPECT_GE(searched, text.size());
        EXPECT_LE(searched, 4 * text.size());
    }
}

TEST(GraphLineReader, HoldsAtMost40BytesAnEdge) {
    // The main program's form, 200 users, 100 items, 50,000 edges of a few labels.
    std::string text = OwnDocument("\r\n");
    // Taken before the text is rebuilt. It is used at the end on a fresh document with the same
    // line breaks, where the offset still points at the closing graph tag.
    const std::size_t tail = text.rfind("  </graph>");
    std::string body;
    for (int u = 0; u < 200; ++u) {
        body += "    <node name=\"row_" + std::to_string(u) +
                "\"><label>U</label><style><line colour=\"#000000\" /></style></node>\r\n";
    }
    body +=
        "    <node name=\"column_0\"><label>I</label><style><line colour=\"#000000\" "
        "/></style></node>\r\n";
    // The old text up to its first node keeps the head lines; its nodes and edges are dropped.
    text = text.substr(0, text.find("    <node ")) + body + "\r\n";
    for (int e = 0; e < 50'000; ++e) {
        // Sources repeat after 200 edges and targets after 199, so the pairs shift: edge 0 joins
        // row_0 to itself, edge 250 joins row_50 to row_51. The labels run from 0.50 to 0.99, so
        // 50 texts serve all the edges.
        text += "    <edge source=\"row_" + std::to_string(e % 200) + "\" target =\"row_" +
                std::to_string(e % 199) + "\"><label>0." + std::to_string(50 + e % 50) +
                "</label><style><line linewidth=\"1\" linestyle=\"line\" "
                "colour=\"#ff0000\" /></style></edge>\r\n";
    }
    text += OwnDocument("\r\n").substr(tail);
    testing_support::TTempDir dir;
    const std::string path = (dir.Path() / "doc.xml").string();
    WriteBytes(path, text);
    // Makes sure that the document is of the line reader's form. Otherwise the next line would
    // quietly measure the streaming reader, which gives spare room back before it returns.
    ASSERT_TRUE(ReadGraphLines(TRandomAccessFile(path)));
    const ViewGraph graph = ReadGraphXmlFile(path);
    ASSERT_EQ(graph.Edges.size(), 50'000u);
    // Counts capacity and not size, since room reserved and never filled belongs to the graph as
    // well.
    std::size_t bytes = graph.Edges.capacity() * sizeof(ViewEdge);
    for (const EdgeLabel& label : graph.Labels) bytes += sizeof label + label.Text.capacity();
    for (const EdgeLook& look : graph.Looks) bytes += sizeof look + look.Colour.capacity();
    // The division drops the remainder, so the test passes while the sum stays below 41 times
    // 50,000, or 2,050,000 bytes.
    EXPECT_LE(bytes / graph.Edges.size(), 40u);
}

// Out of memory on any of the threads that parse the pieces, however little memory is left, is
// std::bad_alloc raised to the caller, never an exception that ends the program. Each reading
// runs in a child process of its own with the address space limited to a little more than it
// uses already.
// (Named so that the ThreadSanitizer stage, whose shadow memory leaves no room under a limit,
// passes it over.)
TEST(GraphLineReaderOutOfMemoryTest, RaisesBadAllocOnAnyThread) {
    if (testing_support::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more than the limit";
    std::string text = OwnDocument("\r\n");
    const std::size_t tail = text.rfind("  </graph>");
    text = text.substr(0, text.find("    <node ")) +
           "    <node name=\"row_0\"><label>U</label><style><line colour=\"#000000\" "
           "/></style></node>\r\n"
           "    <node name=\"row_1\"><label>V</label><style><line colour=\"#000000\" "
           "/></style></node>\r\n\r\n";
    // Each edge has a label of its own, so the table of labels grows with the edges and memory is
    // asked for throughout the reading.
    for (int e = 0; e < 30'000; ++e) {
        text += "    <edge source=\"row_0\" target =\"row_1\"><label>" + std::to_string(e) +
                "</label><style><line linewidth=\"1\" linestyle=\"line\" colour=\"#ff0000\" "
                "/></style></edge>\r\n";
    }
    text += OwnDocument("\r\n").substr(tail);
    testing_support::TTempDir dir;
    const std::string path = (dir.Path() / "doc.xml").string();
    WriteBytes(path, text);
    text = std::string();

    int outOfMemory = 0;
    // Seventeen limits, from 2 MB to 130 MB above what the child uses already, so that memory runs
    // out at different points of the reading.
    for (std::size_t megabytes = 2; megabytes <= 130; megabytes += 8) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            long pages = 0;
            std::FILE* statm = std::fopen("/proc/self/statm", "r");
            // The child leaves by _exit throughout, which runs none of the test program's exit
            // handlers and does not write out buffers copied from the parent. Status 127 means
            // that the limit could not be set, and the parent counts it as a failure.
            if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(127);
            std::fclose(statm);
            // The first number of statm is the size of the address space in pages, which is what
            // RLIMIT_AS limits. With 10 megabytes the limit lies 10,485,760 bytes above it.
            const auto limit =
                static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE)) + (rlim_t{megabytes} << 20);
            const rlimit addressSpace{limit, limit};
            if (setrlimit(RLIMIT_AS, &addressSpace) != 0) _exit(127);
            try {
                // The document is about 4 MB, so pieces of 4096 bytes make roughly a thousand of
                // them to share among the threads.
                const std::optional<ViewGraph> graph =
                    ReadGraphLines(TRandomAccessFile(path), 4096);
                // Status 0 is a whole graph; 1 is a graph short of edges or none at all, which is
                // no permitted answer to a lack of memory.
                _exit(graph && graph->Edges.size() == 30'000 ? 0 : 1);
            } catch (const std::bad_alloc&) {
                _exit(2);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An exception that leaves a thread's function calls std::terminate, which by default
        // aborts the process. The child then ends by a signal and not by a status, and fails here.
        ASSERT_TRUE(WIFEXITED(status)) << megabytes << " MB: signal " << WTERMSIG(status);
        const int code = WEXITSTATUS(status);
        EXPECT_TRUE(code == 0 || code == 2) << megabytes << " MB: status " << code;
        if (code == 2) ++outOfMemory;
    }
    // If each child had room enough, the loop would have shown nothing about running out.
    EXPECT_GT(outOfMemory, 0) << "no limit was too low";
}

TEST(GraphXmlReader, DecidesTheEncodingOnTheWholeDocumentWhateverThePieces) {
    // U+00E9 in UTF-8 split between two pieces stays UTF-8; one byte that UTF-8 cannot hold,
    // even at the very end, makes the whole document Windows-1252, read a second time.
    const std::string utf8 = "<GraphXML><graph><node name=\"\xC3\xA9\"/></graph></GraphXML>";
    int plays = 0;
    // With one byte a piece, the first byte of the letter is held back until the second arrives,
    // and only then are the two checked together.
    EXPECT_EQ(ReadGraphXml(TPieces{utf8, 1, &plays}).Nodes.at(0).Name, "\xC3\xA9");
    EXPECT_EQ(plays, 1);
    const std::string mixed = utf8 + "<!-- \x80 -->";
    plays = 0;
    // The letter's two bytes are now read as two Windows-1252 characters, each of which takes two
    // bytes in UTF-8. Text ahead of the bad byte is thus read differently because of it.
    EXPECT_EQ(ReadGraphXml(TPieces{mixed, 3, &plays}).Nodes.at(0).Name, "\xC3\x83\xC2\xA9");
    EXPECT_EQ(plays, 2);
    // A sequence that the end cuts short is no UTF-8 either; as Windows-1252 it is text after
    // the root.
    const std::string cut = utf8 + "\xE2\x82";
    plays = 0;
    EXPECT_THROW(ReadGraphXml(TPieces{cut, 4, &plays}), Exception);
    // Two plays show that the error came from the second reading: the first had ended for the
    // encoding, not for the XML.
    EXPECT_EQ(plays, 2);
}

TEST(GraphXmlReader, KeepsTheStrongestSimilarityEdgesAndCountsTheOthers) {
    // Six of the eight edges count towards the cap: those labelled 0.5, 0,9, 0.7, 0.90 and 0.6,
    // and the one without label or style. The user-item edge and the edge of width 0 do not. With
    // a cap of 3 the strongest are 0,9, 0.7 and 0.90, users and items sharing one cap.
    const std::string text = Document(
        "<node name=\"row_0\"/><node name=\"row_1\"/><node name=\"column_0\"/>"
        "<node name=\"column_1\"/>\r\n"
        "<edge source=\"row_0\" target=\"row_1\"><label>0.5</label></edge>\r\n"
        "<edge source=\"column_0\" target=\"column_1\"><label>0,9</label></edge>\r\n"
        "<edge source=\"row_0\" target=\"column_0\"/>\r\n"
        "<edge source=\"row_1\" target=\"row_0\"><label>0.7</label></edge>\r\n"
        "<edge source=\"row_0\" target=\"row_1\"/>\r\n"
        "<edge source=\"row_0\" target=\"row_1\"><style><line linewidth=\"0\"/></style></edge>\r\n"
        "<edge source=\"row_1\" target=\"row_0\"><label>0.90</label></edge>\r\n"
        "<edge source=\"column_1\" target=\"column_0\"><label>0.6</label></edge>\r\n");
    static const struct {
        std::size_t Most;
        std::vector<std::string> Labels;  // of the kept edges, in document order
        // In each case this and the number of labels add up to the eight edges of the document.
        std::size_t LeftOut;
    } cases[] = {
        // The user-item and the joining edge (no label) are always kept; of equal similarities
        // the earlier; a similarity edge without a number is the weakest.
        {3, {"0,9", "", "0.7", "", "0.90"}, 3},
        {0, {"", ""}, 6},
        {5, {"0.5", "0,9", "", "0.7", "", "0.90", "0.6"}, 1},
        {6, {"0.5", "0,9", "", "0.7", "", "", "0.90", "0.6"}, 0},
    };
    for (const auto& c : cases) {
        const ViewGraph graph = ReadGraphXml(text, c.Most);
        std::vector<std::string> labels;
        for (const ViewEdge& edge : graph.Edges) labels.push_back(graph.LabelOf(edge));
        EXPECT_EQ(labels, c.Labels) << c.Most;
        EXPECT_EQ(graph.LeftOutEdges, c.LeftOut) << c.Most;
    }
}

TEST(GraphXmlReader, ReadsTheDocumentOfTheMainProgram) {
    const ViewGraph graph = ReadGraphXml(ReadBytes(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));

    EXPECT_EQ(graph.Id, "sample");
    ASSERT_EQ(graph.Nodes.size(), 9u);
    const ViewNode& tom = graph.Nodes[2];
    EXPECT_EQ(tom.Name, "row_2");
    EXPECT_EQ(tom.Label, "Tom & \"Jerry\" <TJ>");
    EXPECT_EQ(tom.LineColour, "#000000");
    EXPECT_EQ(tom.FillColour, "#ffdddd");
    EXPECT_EQ(tom.Image, "row_image.png");
    EXPECT_EQ(tom.Kind, NodeKind::User);
    EXPECT_EQ(graph.Nodes[5].Name, "column_0");
    EXPECT_EQ(graph.Nodes[5].Label, "Jazz");
    EXPECT_EQ(graph.Nodes[5].Kind, NodeKind::Item);

    ASSERT_EQ(graph.Edges.size(), 12u);
    const ViewEdge& similar = graph.Edges[0];
    EXPECT_EQ(similar.Source, 0u);
    EXPECT_EQ(similar.Target, 1u);  // written as target ="row_1"
    EXPECT_EQ(graph.LabelOf(similar), "0.90");
    // Compared exactly: the text and the literal both stand for the double nearest to 0.9.
    EXPECT_EQ(graph.WeightOf(similar), 0.9);
    // The extra parentheses keep the commas inside the braces from being taken as separate
    // arguments of the macro.
    EXPECT_EQ(graph.LookOf(similar),
              (EdgeLook{.LineStyle = "line", .Colour = "#ff0000", .LineWidth = 1}));
    EXPECT_EQ(similar.Kind, EdgeKind::AmongUsers);
    // Both ends are users, as with the first edge; the width of 0 is what makes this a joining
    // edge.
    const ViewEdge& joining = graph.Edges[2];
    EXPECT_EQ(joining.Source, 1u);
    EXPECT_EQ(joining.Target, 2u);
    EXPECT_EQ(graph.LabelOf(joining), "");
    EXPECT_EQ(graph.WeightOf(joining), std::nullopt);
    EXPECT_EQ(graph.LookOf(joining),
              (EdgeLook{.LineStyle = "dotted", .Colour = "white", .LineWidth = 0}));
    EXPECT_EQ(joining.Kind, EdgeKind::Joining);
    EXPECT_EQ(graph.Edges[3].Kind, EdgeKind::AmongItems);
    EXPECT_EQ(graph.Edges[6].Kind, EdgeKind::UserItem);
    EXPECT_EQ(graph.LookOf(graph.Edges[6]).Colour, "#bbbbbb");
    EXPECT_EQ(graph.Edges[6].Target, 5u);
}

TEST(GraphXmlReader, EdgesMayNameNodesThatComeLaterAndNodesOfNoKind) {
    // Neither end is known when the edge is read, so both wait until the document's end. By then
    // row_0 has number 0 and b has number 1, which the source must show.
    const ViewGraph graph = ReadGraphXml(
        Document("<edge source=\"b\" target=\"row_0\"><label>x</label></edge>\r\n"
                 "<node name=\"row_0\"/>\r\n<node name=\"b\"><label>B</label></node>\r\n"));
    ASSERT_EQ(graph.Nodes.size(), 2u);
    EXPECT_EQ(graph.Nodes[1].Kind, NodeKind::Other);
    EXPECT_EQ(graph.Nodes[0].Label, "");
    ASSERT_EQ(graph.Edges.size(), 1u);
    EXPECT_EQ(graph.Edges[0].Source, 1u);
    EXPECT_EQ(graph.LookOf(graph.Edges[0]), EdgeLook{});  // no style: drawn
    EXPECT_EQ(graph.Edges[0].Kind, EdgeKind::Other);
}

// A width that is no finite number at least 0 is the default width: no output can draw it.
TEST(GraphXmlReader, TakesAWidthThatCannotBeDrawnAsOne) {
    // In turn: not finite, no number, below 0, too large for a double, a number with text after
    // it, and no text at all.
    for (const char* width : {"inf", "nan", "-1", "1e400", "2px", ""}) {
        SCOPED_TRACE(width);
        const ViewGraph graph = ReadGraphXml(
            Document("<node name=\"row_0\"/>\r\n<edge source=\"row_0\" target=\"row_0\"><style>"
                     "<line linewidth=\"" +
                     std::string(width) + "\"/></style></edge>\r\n"));
        ASSERT_EQ(graph.Edges.size(), 1u);
        EXPECT_EQ(graph.LookOf(graph.Edges[0]).LineWidth, 1);
    }
}

TEST(GraphXmlReader, ReadsBytesThatAreNotUtf8AsWindows1252) {
    const ViewGraph graph =
        ReadGraphXml(Document("<node name=\"row_0\"><label>Andr\xE9 \x80</label></node>\r\n"));
    // Byte E9 becomes U+00E9. Byte 80 is the euro sign in Windows-1252 and a control character in
    // ISO 8859-1, so it tells the two encodings apart.
    EXPECT_EQ(graph.Nodes.at(0).Label, "Andr\xC3\xA9 \xE2\x82\xAC");
}

// A byte order mark before the document, as some editors save it, reads as none does: from
// a file, from memory, and where the document is no UTF-8 and is read as Windows-1252.
TEST(GraphXmlReader, SkipsAByteOrderMark) {
    const testing_support::TTempDir folder;
    const std::string main = ReadBytes(ORBITRELLE_VIEW_FIXTURES "/sample.xml");
    const std::string latin1 = Document("<node name=\"row_0\"><label>Andr\xE9</label></node>\r\n");
    for (const std::string& text : {main, latin1}) {
        const std::string marked = "\xEF\xBB\xBF" + text;
        WriteBytes(folder.Path() / "marked.xml", marked);
        const TReading expected = Reading([&] { return ReadGraphXml(text); });
        // Two equal errors would satisfy the comparisons below, so the unmarked document must have
        // given a graph.
        ASSERT_TRUE(expected.Graph) << expected.Error;
        ExpectSameReading(Reading([&] { return ReadGraphXmlText(marked); }), expected);
        // The streaming overload gets the mark itself, unlike the other two ways, which take it
        // off before they hand the text on. For the second text it must not come out as three
        // characters ahead of the first tag.
        ExpectSameReading(Reading([&] { return ReadGraphXml(marked); }), expected);
        ExpectSameReading(
            Reading([&] { return ReadGraphXmlFile((folder.Path() / "marked.xml").string()); }),
            expected);
    }
}

TEST(GraphXmlReader, RefusesBrokenDocumentsNamingTheLine) {
    // The body starts on line 7 of the document.
    static const struct {
        const char* Body;
        // The line where the trouble stands, not where it is noticed. An unknown end is found out
        // only when the whole document has been read, yet must carry the line of its edge, 8 in
        // the last two cases.
        int Line;
        const char* Reason;
    } cases[] = {
        {"<node name=\"row_0\"><label>A</lab></node>\r\n", 7, "malformed XML"},
        // Where the open value meets the next tag's "<".
        {"\r\n<node name=\"row_0\"><label>A</label></node>\r\n<node name=\"row_1\r\n", 10,
         "malformed XML"},
        {"<node name=\"a\"/>\r\n<node><label>A</label></node>\r\n", 8, "without a name"},
        {"<node name=\"a\"/>\r\n\r\n<node name=\"a\"/>\r\n", 9, "a second node named \"a\""},
        {"<node name=\"a\"/>\r\n<edge source=\"a\" target=\"row_9\"/>\r\n", 8,
         "target \"row_9\" names no node"},
        {"<node name=\"a\"/>\r\n<edge target=\"a\"/>\r\n", 8, "source \"\" names no node"},
    };
    for (const auto& c : cases) {
        try {
            ReadGraphXml(Document(c.Body));
            ADD_FAILURE() << "accepted: " << c.Body;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Context().Line, c.Line) << c.Body;
            // The reader is given bytes and knows no path, so the caller is left to name the file.
            EXPECT_EQ(error.Context().File, "") << c.Body;
            EXPECT_THAT(error.what(), HasSubstr(c.Reason)) << c.Body;
        }
    }
}

TEST(GraphXmlReader, RefusesADocumentWithoutAGraph) {
    // In turn: no element at all, a root without children, a graph that is itself the root, and a
    // root whose child is no graph.
    static const char* const documents[] = {"", "<GraphXML/>", "<graph id=\"g\"/>",
                                            "<GraphXML><node name=\"a\"/></GraphXML>"};
    for (const char* document : documents) {
        EXPECT_THROW(ReadGraphXml(document), Exception) << document;
    }
}

}  // namespace
}  // namespace orbitrelle
