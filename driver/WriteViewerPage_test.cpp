#include "driver/WriteViewerPage.h"

#include <gtest/gtest.h>

#include <string>

namespace orbitrelle {
namespace {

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

TEST(WriteViewerPageTest, WritesTheTenLinesWithTheIdAndFileNameEscaped) {
    static const struct {
        std::string_view graphId;
        std::string_view fileName;
        std::string_view title;
        std::string_view file;
    } cases[] = {
        {"ratings", "ratings.xml", "ratings", "ratings.xml"},
        {"", ".xml", "", ".xml"},
        {"R&B <live>", "R&B <live>.xml", "R&amp;B &lt;live&gt;", "R&amp;B &lt;live&gt;.xml"},
        {"a\"b", "a\"b.xml", "a&quot;b", "a&quot;b.xml"},
        {"caf\xE9's", "caf\xE9's.xml", "caf\xC3\xA9's", "caf\xC3\xA9's.xml"},
        {"x\x1b\r", "x\x1b\r.xml", "x\xEF\xBF\xBD\xEF\xBF\xBD", "x\xEF\xBF\xBD\xEF\xBF\xBD.xml"},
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
    ASSERT_EQ(11, lines.Count());
    EXPECT_EQ("kept", lines[0]);
    EXPECT_EQ("<html>", lines[1]);
}

}  // namespace
}  // namespace orbitrelle
