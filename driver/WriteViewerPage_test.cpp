/*
 * Checks the viewer page byte by byte against a page spelled out in full, and checks that it is
 * appended to lines already present.
 */
#include "driver/WriteViewerPage.h"

#include <gtest/gtest.h>

#include <string>

namespace orbitrelle {
namespace {

// Takes the title and file already escaped, so the expected text does not depend on the escaping
// under test. Each line ends in CR LF, the last one too.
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
    // The file name is percent-encoded first and markup-escaped second. So < becomes %3C in the
    // file but &lt; in the title, while & becomes &amp; in both. A control such as 0x1B is %1B in
    // the file and U+FFFD in the title.
    static const struct {
        std::string_view graphId;
        std::string_view fileName;
        std::string_view title;
        std::string_view file;
    } cases[] = {
        {"ratings", "ratings.xml", "ratings", "ratings.xml"},
        {"", ".xml", "", ".xml"},
        {"R&B 'live'", "R&B 'live'.xml", "R&amp;B 'live'", "R&amp;B 'live'.xml"},
        {"caf\xE9's", "caf\xE9's.xml", "caf\xC3\xA9's", "caf\xC3\xA9's.xml"},
        {"caf\xC3\xA9 ?=;", "caf\xC3\xA9 ?=;.xml", "caf\xC3\xA9 ?=;", "caf\xC3\xA9 ?=;.xml"},
        // The bytes that a URL cannot hold as they stand are percent-encoded in the file name.
        {"R&B <live>", "R&B <live>.xml", "R&amp;B &lt;live&gt;", "R&amp;B %3Clive%3E.xml"},
        {"a\"b", "a\"b.xml", "a&quot;b", "a%22b.xml"},
        {"100%", "100%#1.xml", "100%", "100%25%231.xml"},
        {"x\x1b\r", "x\x1b\r\t\x7F.xml", "x\xEF\xBF\xBD\xEF\xBF\xBD", "x%1B%0D%09%7F.xml"},
        {"caf\xE9", "caf\xE9#.xml", "caf\xC3\xA9", "caf\xC3\xA9%23.xml"},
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
    // Stops the test on a wrong count, before the lines are indexed.
    ASSERT_EQ(11, lines.Count());
    EXPECT_EQ("kept", lines[0]);
    EXPECT_EQ("<html>", lines[1]);
}

}  // namespace
}  // namespace orbitrelle
