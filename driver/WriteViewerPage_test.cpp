/*
 * Checks the page that WriteViewerPage appends, comparing its whole text with the one that Page
 * builds, and checks that lines already in the list stay ahead of it. A table of cases pairs each
 * graph id and file name with the title and URL expected, so the two encodings are tested side by
 * side.
 */
#include "driver/WriteViewerPage.h"

#include <gtest/gtest.h>

#include <string>

namespace orbitrelle {
namespace {

// Puts title and file in as they are, so a case must give both already encoded; each line, the
// last included, ends in CR LF.
std::string Page(std::string_view title, std::string_view file) {
    return "<html>\r\n"
           "  <header>\r\n"
           "    <title>" +
           std::string(title) +
           "</title>\r\n"
           "  </header>\r\n"
           "  <body>\r\n"
           "    <applet code=\"hypergraph.applications.hexplorer.HExplorerApplet\" "
           "align=\"baseline\" archive=\"hyperapplet.jar\" width=\"640\" height=\"480\">\r\n"
           "      <param name=\"file\" value=\"" +
           std::string(file) +
           "\">\r\n"
           "    </applet>\r\n"
           "  </body>\r\n"
           "</html>\r\n";
}

TEST(WriteViewerPageTest, WritesTheTenLinesWithTheIdEscapedAndTheFileAsAUrl) {
    static const struct {
        std::string_view graphId;
        std::string_view fileName;
        // The title and the URL encode differently: a lone byte E9 becomes the UTF-8 bytes C3 A9
        // in the title but %E9 in the URL, and the escape character becomes U+FFFD in the title
        // but %1B in the URL.
        std::string_view title;
        std::string_view file;
    } cases[] = {
        {"ratings", "ratings.xml", "ratings", "ratings.xml"},
        {"", ".xml", "", ".xml"},
        {"a-Z_0~9", "a-Z_0~9.xml", "a-Z_0~9", "a-Z_0~9.xml"},
        // Every other byte is percent-encoded in the file name: what the applet's URL parser
        // refuses (a blank, bytes above ASCII, a backslash), or reads as a query, a fragment,
        // a scheme or an escape.
        {"my ratings caf\xC3\xA9", "my ratings caf\xC3\xA9.csv.xml", "my ratings caf\xC3\xA9",
         "my%20ratings%20caf%C3%A9.csv.xml"},
        {"caf\xE9's", "caf\xE9's.xml", "caf\xC3\xA9's", "caf%E9%27s.xml"},
        {"a?b#c", "a?b#c.xml", "a?b#c", "a%3Fb%23c.xml"},
        {"100%", "100%.xml", "100%", "100%25.xml"},
        {"c:x", "c:x.xml", "c:x", "c%3Ax.xml"},
        {"a\\b", "a\\b.xml", "a\\b", "a%5Cb.xml"},
        {"R&B <live>", "R&B <live>.xml", "R&amp;B &lt;live&gt;", "R%26B%20%3Clive%3E.xml"},
        {"a\"b", "a\"b.xml", "a&quot;b", "a%22b.xml"},
        {"x\x1b\r", "x\x1b\r\t\x7F.xml", "x\xEF\xBF\xBD\xEF\xBF\xBD", "x%1B%0D%09%7F.xml"},
        {"[]{}^|`", "[]{}^|`/=;,+.xml", "[]{}^|`", "%5B%5D%7B%7D%5E%7C%60%2F%3D%3B%2C%2B.xml"},
    };
    for (const auto& c : cases) {
        TStringList lines;
        WriteViewerPage(lines, c.graphId, c.fileName);
        EXPECT_EQ(10, lines.Count()) << c.graphId;
        EXPECT_EQ(Page(c.title, c.file), lines.Text()) << c.graphId;
    }
}

TEST(WriteViewerPageTest, AppendsAfterLinesAlreadyThere) {
    TStringList lines;
    lines.Add("kept");
    WriteViewerPage(lines, "g", "g.xml");
    // A wrong count ends the test here, before the list is indexed.
    ASSERT_EQ(11, lines.Count());
    EXPECT_EQ("kept", lines[0]);
    EXPECT_EQ("<html>", lines[1]);
}

}  // namespace
}  // namespace orbitrelle
