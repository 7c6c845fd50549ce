/*
 * Checks the node lines and console figures of WriteNodes by comparing whole strings. Each test
 * uses a TStringList as the document and a console that captures into a string, so both outputs
 * can be read after the call. The calls go through the table overload, which exercises the
 * callback overload as well.
 */
#include "graph/WriteNodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/GraphTestSupport.h"

namespace orbitrelle {
namespace {

using graphtest::Figure;
using graphtest::kStepEnd;
using graphtest::LinesOf;
using graphtest::TableWithRows;
using ::testing::ElementsAre;

TEST(WriteNodesTest, UsersAndItemsCallsWriteTheirNodeLines) {
    auto users = TableWithRows({"U17"});
    auto items = TableWithRows({"I3", "I9"});
    TStringList document;
    std::string captured;
    TConsole console(&captured);

    WriteNodes(document, *users, "row_", "#000000", "#ffdddd", "row_image.png", "", console);
    EXPECT_EQ(Figure(" 0.00") + kStepEnd, captured);
    // Only the capture is emptied between the calls. The document keeps the first call's lines, so
    // the comparison below also shows that the second call appends after them and that each group
    // ends with its own empty line.
    captured.clear();
    WriteNodes(document, *items, "column_", "#000000", "#ddddff", "column_image.png", "", console);
    // Two nodes give 0 / 2 * 100 = 0.00 and 1 / 2 * 100 = 50.00, then the step ends.
    EXPECT_EQ(Figure(" 0.00") + Figure("50.00") + kStepEnd, captured);

    EXPECT_THAT(
        LinesOf(document),
        ElementsAre(
            "    <node name=\"row_0\"><label>U17</label><style><line colour=\"#000000\" /><fill "
            "colour=\"#ffdddd\" xlink:href=\"row_image.png\" /></style></node>",
            "",
            "    <node name=\"column_0\"><label>I3</label><style><line colour=\"#000000\" /><fill "
            "colour=\"#ddddff\" xlink:href=\"column_image.png\" /></style></node>",
            "    <node name=\"column_1\"><label>I9</label><style><line colour=\"#000000\" /><fill "
            "colour=\"#ddddff\" xlink:href=\"column_image.png\" /></style></node>",
            ""));
}

TEST(WriteNodesTest, EmptyPiecesAreLeftOut) {
    // The last case shows that an empty line colour is not left out: the line element stays with
    // an empty attribute, while the fill element goes once both its colour and its image are
    // empty. In the first case the base "people/" and the name "U17" join to "people/U17/", the
    // last slash being added by the writer.
    static const struct {
        std::string_view lineColour;
        std::string_view fillColour;
        std::string_view image;
        std::string_view base;
        std::string_view line;
    } cases[] = {
        {"#000000", "#ffdddd", "row_image.png", "people/",
         "    <node name=\"row_0\"><label>U17</label><style><line colour=\"#000000\" /><fill "
         "colour=\"#ffdddd\" xlink:href=\"row_image.png\" /></style><dataref><ref "
         "xlink:show=\"new\" xlink:href=\"people/U17/\" /></dataref></node>"},
        {"#000000", "#ffdddd", "", "",
         "    <node name=\"row_0\"><label>U17</label><style><line colour=\"#000000\" /><fill "
         "colour=\"#ffdddd\" /></style></node>"},
        {"#000000", "", "row_image.png", "",
         "    <node name=\"row_0\"><label>U17</label><style><line colour=\"#000000\" /><fill "
         "xlink:href=\"row_image.png\" /></style></node>"},
        {"", "", "", "",
         "    <node name=\"row_0\"><label>U17</label><style><line colour=\"\" "
         "/></style></node>"},
    };
    // Table, document and capture are made anew for each case, so the expected list is always one
    // node line and the empty line.
    for (const auto& c : cases) {
        auto table = TableWithRows({"U17"});
        TStringList document;
        std::string captured;
        TConsole console(&captured);
        WriteNodes(document, *table, "row_", c.lineColour, c.fillColour, c.image, c.base, console);
        EXPECT_THAT(LinesOf(document), ElementsAre(std::string(c.line), ""))
            << c.fillColour << "|" << c.image << "|" << c.base;
    }
}

// The same name is escaped in two places, as element text and inside an attribute, and the base is
// escaped on its own before it. The second row has an empty name: its label element stays, and its
// reference ends in two slashes, one from the base and one from the writer.
TEST(WriteNodesTest, NamesAreEscapedInLabelAndDataReference) {
    auto table = TableWithRows({"Rock & Roll <\"live\">", ""});
    TStringList document;
    std::string captured;
    TConsole console(&captured);
    WriteNodes(document, *table, "row_", "#000000", "", "", "a&b/", console);
    EXPECT_THAT(
        LinesOf(document),
        ElementsAre("    <node name=\"row_0\"><label>Rock &amp; Roll &lt;&quot;live&quot;&gt;"
                    "</label><style><line colour=\"#000000\" /></style><dataref><ref "
                    "xlink:show=\"new\" xlink:href=\"a&amp;b/Rock &amp; Roll "
                    "&lt;&quot;live&quot;&gt;/\" /></dataref></node>",
                    "    <node name=\"row_1\"><label></label><style><line "
                    "colour=\"#000000\" /></style><dataref><ref xlink:show=\"new\" "
                    "xlink:href=\"a&amp;b//\" /></dataref></node>",
                    ""));
}

// The byte E9 comes out as C3 A9 and 80 as E2 82 AC, while the control bytes 01 and 02 each become
// EF BF BD. The first two names therefore end up with equal labels, yet they stay separate nodes
// because the node name is built from the row index. The byte 7F is kept.
TEST(WriteNodesTest, NamesAreWrittenAsUtf8XmlText) {
    // Control bytes and Windows-1252 names mended; the apostrophe and UTF-8 stay as they are.
    auto table = TableWithRows({"u\x01x", "u\x02x", "Andr\xE9 \x80", "Zo\xC3\xAB's\x7F"});
    TStringList document;
    std::string captured;
    TConsole console(&captured);
    WriteNodes(document, *table, "row_", "", "", "", "", console);
    // With fill, image and base all empty, the text after the label is the same for every row.
    const std::string style = "</label><style><line colour=\"\" /></style></node>";
    EXPECT_THAT(LinesOf(document),
                ElementsAre("    <node name=\"row_0\"><label>u\xEF\xBF\xBDx" + style,
                            "    <node name=\"row_1\"><label>u\xEF\xBF\xBDx" + style,
                            "    <node name=\"row_2\"><label>Andr\xC3\xA9 \xE2\x82\xAC" + style,
                            "    <node name=\"row_3\"><label>Zo\xC3\xAB's\x7F" + style, ""));
}

// With no rows the loop body is skipped, so nothing is divided by the zero count. What remains is
// the end of the step on the console and one empty line in the document.
TEST(WriteNodesTest, EmptyTableEndsTheStepAtOnce) {
    TZytoPrimitiveTable table;
    TStringList document;
    std::string captured;
    TConsole console(&captured);
    WriteNodes(document, table, "row_", "#000000", "#ffdddd", "row_image.png", "", console);
    EXPECT_EQ(kStepEnd, captured);
    EXPECT_THAT(LinesOf(document), ElementsAre(""));
}

// Eleven rows are the fewest that reach a two-digit index.
TEST(WriteNodesTest, IndicesHaveNoLeadingZerosAndFiguresFollowEachNode) {
    std::vector<std::string> names;
    for (int i = 0; i < 11; ++i) names.push_back("U" + std::to_string(i));
    auto table = TableWithRows(names);
    TStringList document;
    std::string captured;
    TConsole console(&captured);
    WriteNodes(document, *table, "row_", "#000000", "", "", "", console);

    // Eleven node lines and the closing empty line. A wrong count stops the test here, before
    // document[10] is read.
    ASSERT_EQ(12, document.Count());
    EXPECT_EQ(
        "    <node name=\"row_10\"><label>U10</label><style><line colour=\"#000000\" "
        "/></style></node>",
        document[10]);
    // i / 11 * 100 for i = 0 .. 10, as %5.2f shows it.
    EXPECT_EQ(Figure(" 0.00") + Figure(" 9.09") + Figure("18.18") + Figure("27.27") +
                  Figure("36.36") + Figure("45.45") + Figure("54.55") + Figure("63.64") +
                  Figure("72.73") + Figure("81.82") + Figure("90.91") + kStepEnd,
              captured);
}

}  // namespace
}  // namespace orbitrelle
