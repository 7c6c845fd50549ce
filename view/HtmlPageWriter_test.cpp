/*
 * Renders one page from the sample graph and searches its text for what must and must not be
 * there. The fixture builds the page afresh for each test, with a graph id full of markup, so
 * escaping is tested along with the structure.
 */
#include "view/HtmlPageWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "view/GraphXmlReader.h"
#include "view/ViewFiles.h"

namespace orbitrelle {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class HtmlPageWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        graph = ReadGraphXml(ReadViewFile(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));
        graph.Id = "<b>&co";
        placement.Width = 200;
        placement.Height = 100;
        // One box for each node, as the drawing looks boxes up by node index. They all share one
        // place, since no test here looks at positions.
        placement.Boxes.assign(graph.Nodes.size(), {.X = 50, .Y = 50, .Width = 20, .Height = 10});
        // Comes last, as the page is a snapshot of the graph and placement set up above.
        AppendHtmlPage(page, graph, placement);
    }

    ViewGraph graph;
    GraphPlacement placement;
    std::string page;
};

TEST_F(HtmlPageWriterTest, CarriesEverythingInlineAndMayLoadNothing) {
    EXPECT_THAT(page, HasSubstr("<meta http-equiv=\"Content-Security-Policy\" "
                                "content=\"default-src 'none'; style-src 'unsafe-inline'; "
                                "script-src 'unsafe-inline'\">"));
    EXPECT_THAT(page, HasSubstr("<style>\nhtml, body {"));
    EXPECT_THAT(page, HasSubstr("<script>\n'use strict';"));
    EXPECT_THAT(page, HasSubstr("<main id=\"stage\">\n<svg "));
    // No reference that a browser would follow.
    for (const char* reference : {"src=", "href=", "url(", "import", "fetch(", "XMLHttpRequest"}) {
        // The search covers the inline style sheet and script too, so even a harmless word
        // containing "import", such as a CSS "!important", fails here.
        EXPECT_THAT(page, Not(HasSubstr(reference)));
    }
}

TEST_F(HtmlPageWriterTest, EscapesTheGraphIdAndCountsTheKindsInTheLegend) {
    EXPECT_THAT(page, HasSubstr("<title>&lt;b&gt;&amp;co \xE2\x80\x93 Orbitrelle graph</title>"));
    EXPECT_THAT(page, HasSubstr("<h1>&lt;b&gt;&amp;co</h1>"));
    // The raw id must not slip through anywhere in the page, the SVG included.
    EXPECT_THAT(page, Not(HasSubstr("<b>")));
    EXPECT_THAT(page, HasSubstr("background: #ffdddd\"></span>users (5)</li>"));
    EXPECT_THAT(page, HasSubstr("background: #ddddff\"></span>items (4)</li>"));
    EXPECT_THAT(page, HasSubstr("border-top-color: #ff0000\"></span>similar users (2)</li>"));
    EXPECT_THAT(page, HasSubstr("border-top-color: #0000ff\"></span>similar items (2)</li>"));
    EXPECT_THAT(page, HasSubstr("border-top-color: #bbbbbb\"></span>user and item (6)</li>"));
    EXPECT_THAT(page, Not(HasSubstr("joining")));
}

}  // namespace
}  // namespace orbitrelle
