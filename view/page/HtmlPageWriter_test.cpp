/*
 * Builds one page from a sample graph whose id and first two labels are replaced by markup, then
 * searches the finished text. The tests check that the parts are inline and named by their hashes,
 * and that text from the graph stays text in both the title and the data.
 */
#include "view/page/HtmlPageWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/FolderFiles.h"
#include "view/page/PageAssets.h"
#include "view/reading/GraphXmlReader.h"

namespace orbitrelle {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ReadBytes;

// Moves on by one character after each match, so overlapping matches count too: "aa" is in "aaa"
// twice.
std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class HtmlPageWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        graph = ReadGraphXml(ReadBytes(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));
        graph.Id = "<b>&co";
        graph.Nodes[0].Label = "</script><img src=x onerror=alert(1)>";
        // HTML matches end tags without regard to case and allows a space before the bracket, so
        // this form counts as a closing tag too.
        graph.Nodes[1].Label = "<!-- </SCRIPT >";
        placement.Width = 200;
        placement.Height = 100;
        // Every node gets the same box, because these tests look at the text and not at positions.
        placement.Boxes.assign(graph.Nodes.size(), {.X = 50, .Y = 50, .Width = 20, .Height = 10});
        AppendHtmlPage(page, graph, placement);
    }

    ViewGraph graph;
    GraphPlacement placement;
    std::string page;
};

TEST_F(HtmlPageWriterTest, CarriesEverythingInlineAndRunsOnlyItsOwnScript) {
    EXPECT_THAT(page, HasSubstr("<meta http-equiv=\"Content-Security-Policy\" "
                                "content=\"default-src 'none'; style-src 'sha256-" +
                                std::string(kViewerStyleHash) + "'; script-src 'sha256-" +
                                std::string(kViewerScriptHash) + "'\">"));
    for (const std::string_view hash : {kViewerStyleHash, kViewerScriptHash}) {
        // A SHA-256 hash has 32 bytes: ten groups of three and two bytes over, so eleven groups of
        // four characters, the last padded with one '='.
        EXPECT_EQ(hash.size(), 44u);
        EXPECT_TRUE(hash.ends_with('='));
    }
    EXPECT_THAT(page, HasSubstr("<style>" + std::string(kViewerStyle) + "</style>"));
    EXPECT_THAT(page, HasSubstr("<script>" + std::string(kViewerScript) + "</script>\n</body>"));
    EXPECT_THAT(page, HasSubstr("<body>\n" + std::string(kViewerBody) +
                                "<script type=\"application/json\" id=\"graph-data\">{\"id\":"));
    // Nothing a browser would follow, and no way for the script to load anything.
    const std::string markup = page.substr(0, page.find("<script type="));
    // The data is cut off before this search, since the first label legitimately leaves "src=" in
    // it as plain text.
    for (const char* reference : {"src=", "href=", "url(", "@import"}) {
        EXPECT_THAT(markup, Not(HasSubstr(reference))) << reference;
    }
    for (const char* loader : {"fetch(", "XMLHttpRequest", "import(", "WebSocket", "eval("}) {
        EXPECT_THAT(kViewerScript, Not(HasSubstr(loader))) << loader;
    }
}

TEST_F(HtmlPageWriterTest, NoLabelCanEndTheDataOrOpenAComment) {
    // One closing tag ends the data and one ends the script; a third could only come from
    // unescaped text.
    EXPECT_EQ(CountOf(page, "</script>"), 2u);
    EXPECT_EQ(CountOf(page, "</SCRIPT"), 0u);
    EXPECT_EQ(CountOf(page, "<!--"), 0u);
    EXPECT_EQ(CountOf(page, "<img"), 0u);
    EXPECT_THAT(
        page,
        HasSubstr(R"("labels":["\u003c/script\u003e\u003cimg src=x onerror=alert(1)\u003e",)"
                  R"("\u003c!-- \u003c/SCRIPT \u003e","Tom \u0026 \"Jerry\" \u003cTJ\u003e",)"));
}

TEST_F(HtmlPageWriterTest, EscapesTheGraphIdInTheTitle) {
    // The id is escaped in two ways: as entities in the title, where the browser decodes them, and
    // as JSON escapes in the script element, where it does not.
    EXPECT_THAT(page, HasSubstr("<title>&lt;b&gt;&amp;co \xE2\x80\x93 Orbitrelle graph</title>"));
    EXPECT_THAT(page, HasSubstr(R"({"id":"\u003cb\u003e\u0026co",)"));
    EXPECT_THAT(page, Not(HasSubstr("<b>")));
}

}  // namespace
}  // namespace orbitrelle
