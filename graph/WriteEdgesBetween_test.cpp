/*
 * Runs the table form of WriteEdgesBetween on small tables and compares the whole document and the
 * exact console bytes. Write passes fixed prefixes, colour and line style and collects both
 * outputs in an Output, while Edge builds the line those fixed arguments lead to.
 */
#include "graph/WriteEdgesBetween.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "graph/GraphTestSupport.h"
#include "table/TableOf.h"

namespace orbitrelle {
namespace {

using graphtest::Figure;
using graphtest::kStepEnd;
using graphtest::LinesOf;
using graphtest::TableWithRows;
using ::testing::ElementsAre;
using testing_support::TableOf;

// Repeats the prefixes, colour and style that Write passes, so the two must change together.
std::string Edge(int user, int item) {
    return "    <edge source=\"row_" + std::to_string(user) + "\" target =\"column_" +
           std::to_string(item) +
           "\"><label></label><style><line linewidth=\"1\" linestyle=\"line\" colour=\"#bbbbbb\" "
           "/></style></edge>";
}

struct Output {
    TStringList document;
    std::string console;
};

void Write(Output& out, const TZytoPrimitiveTable& source, const TZytoPrimitiveTable& users,
           const TZytoPrimitiveTable& items) {
    TConsole console(&out.console);
    WriteEdgesBetween(out.document, source, users, items, "row_", "column_", "#bbbbbb", "line",
                      console);
}

TEST(WriteEdgesBetweenTest, RemovedUserGetsNoEdgesAndItemsTakeTheirTableOrder) {
    auto source = TableOf({",I1,I2,I3", "U1,1,,1", "U2,,1,"});
    auto users = TableWithRows({"U1"});
    auto items = TableWithRows({"I2", "I1", "I3"});
    Output out;
    Write(out, *source, *users, *items);
    // U1 has values under I1 and I3, which are rows 1 and 2 of the items' table.
    EXPECT_THAT(LinesOf(out.document),
                ElementsAre("    <edge source=\"row_0\" target =\"column_1\"><label></label><style>"
                            "<line linewidth=\"1\" linestyle=\"line\" colour=\"#bbbbbb\" />"
                            "</style></edge>",
                            "    <edge source=\"row_0\" target =\"column_2\"><label></label><style>"
                            "<line linewidth=\"1\" linestyle=\"line\" colour=\"#bbbbbb\" />"
                            "</style></edge>",
                            ""));
    // U2 gets no edge but is still one of two source rows, hence the 50.00.
    EXPECT_EQ(Figure(" 0.00") + Figure("50.00") + kStepEnd, out.console);
}

TEST(WriteEdgesBetweenTest, EveryValueCountsAndNamesMatchIgnoringCase) {
    // Zero and negative values relate like any other; u3 and i4 are no nodes; the items' rows
    // are looked up by name, not by their columns.
    auto source = TableOf({",i1,I2,i4", "u1,0,-3,7", "U2,,5,", "u3,1,1,1"});
    auto users = TableWithRows({"U2", "U1"});
    auto items = TableOf({",X,Y", "I2", "I1"});
    Output out;
    Write(out, *source, *users, *items);
    // u1 matches U1 at row 1 and U2 is row 0; likewise i1 is item 1 and I2 item 0. The order is
    // that of the source, not of the node numbers.
    EXPECT_THAT(LinesOf(out.document), ElementsAre(Edge(1, 1), Edge(1, 0), Edge(0, 0), ""));
    EXPECT_EQ(Figure(" 0.00") + Figure("33.33") + Figure("66.67") + kStepEnd, out.console);
}

TEST(WriteEdgesBetweenTest, EmptySourceEndsTheStepAtOnce) {
    TZytoPrimitiveTable source;
    auto users = TableWithRows({"U1"});
    auto items = TableWithRows({"I1"});
    Output out;
    Write(out, source, *users, *items);
    // Without rows there is no running figure, but the closing empty line and the final figure
    // still come.
    EXPECT_THAT(LinesOf(out.document), ElementsAre(""));
    EXPECT_EQ(kStepEnd, out.console);
}

}  // namespace
}  // namespace orbitrelle
