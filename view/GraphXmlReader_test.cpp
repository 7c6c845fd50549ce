/*
 * Checks what ReadGraphXml yields for good documents and which EViewError it raises for bad ones.
 * One test reads a fixture file and compares names, labels, colours and kinds; the others pass
 * inline documents, framed by Document where the line numbers or a complete frame matter. Edge
 * ends are compared as indexes into Nodes, because the reader turns the names in the document into
 * positions.
 */
#include "view/GraphXmlReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "view/EViewError.h"
#include "view/ViewFiles.h"

namespace orbitrelle {
namespace {

using ::testing::HasSubstr;

std::string Document(const std::string& body) {
    return "<?xml version=\"1.0\"?>\r\n\r\n<!DOCTYPE GraphXML SYSTEM \"GraphXML.dtd\">\r\n\r\n"
           "<GraphXML>\r\n  <graph id=\"g\">\r\n" +
           body + "  </graph>\r\n</GraphXML>\r\n";
}

TEST(GraphXmlReader, ReadsTheDocumentOfTheMainProgram) {
    const ViewGraph graph = ReadGraphXml(ReadViewFile(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));

    EXPECT_EQ(graph.Id, "sample");
    // Stops the test on a wrong count, since the indexes used below could otherwise run past the
    // end of the vector.
    ASSERT_EQ(graph.Nodes.size(), 9u);
    const ViewNode& tom = graph.Nodes[2];
    EXPECT_EQ(tom.Name, "row_2");
    EXPECT_EQ(tom.Label, "Tom & \"Jerry\" <TJ>");
    EXPECT_EQ(tom.LineColour, "#000000");
    EXPECT_EQ(tom.FillColour, "#ffdddd");
    EXPECT_EQ(tom.Image, "row_image.png");
    EXPECT_EQ(tom.Kind, NodeKind::User);
    // The items follow the five users, so column_0 has index 5, which is the target expected of
    // Edges[6] below.
    EXPECT_EQ(graph.Nodes[5].Name, "column_0");
    EXPECT_EQ(graph.Nodes[5].Label, "Jazz");
    EXPECT_EQ(graph.Nodes[5].Kind, NodeKind::Item);

    ASSERT_EQ(graph.Edges.size(), 12u);
    const ViewEdge& similar = graph.Edges[0];
    EXPECT_EQ(similar.Source, 0);
    EXPECT_EQ(similar.Target, 1);  // written as target ="row_1"
    EXPECT_EQ(similar.Label, "0.90");
    EXPECT_EQ(similar.Colour, "#ff0000");
    EXPECT_EQ(similar.LineStyle, "line");
    EXPECT_EQ(similar.LineWidth, 1);
    EXPECT_EQ(similar.Kind, EdgeKind::AmongUsers);
    const ViewEdge& joining = graph.Edges[2];
    EXPECT_EQ(joining.Source, 1);
    EXPECT_EQ(joining.Target, 2);
    EXPECT_EQ(joining.Label, "");
    EXPECT_EQ(joining.LineWidth, 0);
    EXPECT_EQ(joining.LineStyle, "dotted");
    EXPECT_EQ(joining.Kind, EdgeKind::Joining);
    EXPECT_EQ(graph.Edges[3].Kind, EdgeKind::AmongItems);
    EXPECT_EQ(graph.Edges[6].Kind, EdgeKind::UserItem);
    EXPECT_EQ(graph.Edges[6].Colour, "#bbbbbb");
    EXPECT_EQ(graph.Edges[6].Target, 5);
}

TEST(GraphXmlReader, EdgesMayNameNodesThatComeLaterAndNodesOfNoKind) {
    const ViewGraph graph = ReadGraphXml(
        Document("<edge source=\"b\" target=\"row_0\"><label>x</label></edge>\r\n"
                 "<node name=\"row_0\"/>\r\n<node name=\"b\"><label>B</label></node>\r\n"));
    ASSERT_EQ(graph.Nodes.size(), 2u);
    // The kind follows from the name: row_ gives User and column_ gives Item, while "b" matches
    // neither. An edge that touches such a node is of kind Other too.
    EXPECT_EQ(graph.Nodes[1].Kind, NodeKind::Other);
    EXPECT_EQ(graph.Nodes[0].Label, "");
    ASSERT_EQ(graph.Edges.size(), 1u);
    // "b" is the second node, index 1, although the edge stands before both nodes.
    EXPECT_EQ(graph.Edges[0].Source, 1);
    EXPECT_EQ(graph.Edges[0].LineWidth, 1);  // no style: drawn
    EXPECT_EQ(graph.Edges[0].Kind, EdgeKind::Other);
}

// 0xE9 followed by a space is not valid UTF-8. 0x80 tells Windows-1252 from Latin-1: it is the
// euro sign there, U+20AC, which is E2 82 AC in UTF-8.
TEST(GraphXmlReader, ReadsBytesThatAreNotUtf8AsWindows1252) {
    const ViewGraph graph =
        ReadGraphXml(Document("<node name=\"row_0\"><label>Andr\xE9 \x80</label></node>\r\n"));
    EXPECT_EQ(graph.Nodes.at(0).Label, "Andr\xC3\xA9 \xE2\x82\xAC");
}

TEST(GraphXmlReader, RefusesBrokenDocumentsNamingTheLine) {
    // The body starts on line 7 of the document.
    static const struct {
        const char* Body;
        // Counted from 1 over the whole document: in the third case the nameless node is on the
        // second body line, 7 + 1 = 8. For the unclosed tag it is the line where the tag opens.
        int Line;
        const char* Reason;
    } cases[] = {
        {"<node name=\"row_0\"><label>A</lab></node>\r\n", 7, "malformed XML"},
        {"\r\n<node name=\"row_0\"><label>A</label></node>\r\n<node name=\"row_1\r\n", 9,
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
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted: " << c.Body;
        } catch (const EViewError& error) {
            EXPECT_EQ(error.Line(), c.Line) << c.Body;
            EXPECT_THAT(error.what(), HasSubstr(c.Reason)) << c.Body;
        }
    }
}

// The inputs fail at different depths: no root at all, a root without a graph, a graph as the
// root, and a node outside a graph.
TEST(GraphXmlReader, RefusesADocumentWithoutAGraph) {
    static const char* const documents[] = {"", "<GraphXML/>", "<graph id=\"g\"/>",
                                            "<GraphXML><node name=\"a\"/></GraphXML>"};
    for (const char* document : documents) {
        EXPECT_THROW(ReadGraphXml(document), EViewError) << document;
    }
}

}  // namespace
}  // namespace orbitrelle
