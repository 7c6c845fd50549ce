/*
 * Checks the frame by collecting its lines in a TStringList: once around a stand-alone node line,
 * for the exact text and order, and once for each of several graph ids, for the escaping.
 */
#include "graph/DocumentFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/GraphTestSupport.h"

namespace orbitrelle {
namespace {

using graphtest::LinesOf;
using ::testing::ElementsAre;

TEST(DocumentFrameTest, HeadAndTailFrameTheBlocks) {
    TStringList document;
    WriteDocumentHead(document, "ratings");
    document.Add("    <node />");
    WriteDocumentTail(document);
    EXPECT_THAT(LinesOf(document), ElementsAre("<?xml version=\"1.0\"?>", "",
                                               "<!DOCTYPE GraphXML SYSTEM \"GraphXML.dtd\">", "",
                                               "<GraphXML>", "  <graph id=\"ratings\">", "",
                                               "    <node />", "  </graph>", "</GraphXML>"));
}

TEST(DocumentFrameTest, GraphIdIsEscaped) {
    // Bytes that are already UTF-8 stay as they are, while a lone E9 is turned into the two bytes
    // C3 A9. The control byte 01 and the line feed each become U+FFFD, which keeps the id on one
    // line; the tab and the apostrophe are kept.
    static const struct {
        std::string_view id;
        std::string_view line;
    } cases[] = {
        {"", "  <graph id=\"\">"},
        {"Rock & Roll", "  <graph id=\"Rock &amp; Roll\">"},
        {"\"><script>", "  <graph id=\"&quot;&gt;&lt;script&gt;\">"},
        {"it's caf\xC3\xA9", "  <graph id=\"it's caf\xC3\xA9\">"},
        {"caf\xE9", "  <graph id=\"caf\xC3\xA9\">"},
        {"a\x01\nb\tc",
         "  <graph id=\"a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b\tc\">"},
    };
    for (const auto& c : cases) {
        TStringList document;
        WriteDocumentHead(document, c.id);
        // Has to stop the test on failure, since index 5, the graph line, is read next.
        ASSERT_EQ(7, document.Count());
        EXPECT_EQ(c.line, document[5]) << c.id;
    }
}

}  // namespace
}  // namespace orbitrelle
