/*
 * Prunes small tables written out as text lines and compares the names and cells that remain, or
 * the error raised, with what is expected. TableOf builds the tables, Render and RenderCells turn
 * a result into one text, and Catch hands back an exception so that its message and context can be
 * read. PruneUnconnectedNodes changes its first two arguments in place, so the loops build fresh
 * tables for each case.
 */
#include "similarity/PruneUnconnectedNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ParallelFor.h"
#include "similarity/TestTables.h"

namespace orbitrelle {
namespace {

using Lines = std::vector<std::string_view>;

// U1 and U2 at 0.8, I1 and I2 at 0.7; U3 and I3 have nothing above 0.5.
const Lines kUsers = {",U1,U2,U3", "U1,1,0.8,0.2", "U2,0.8,1,0.3", "U3,0.2,0.3,1"};
const Lines kItems = {",I1,I2,I3", "I1,1,0.7,0.1", "I2,0.7,1,0.4", "I3,0.1,0.4,1"};
// With showIsolated U3 stays through its 4 for I2, which is connected to I1. I3's one value comes
// from U3, which is itself isolated, so I3 goes: being saved does not pass on to others.
const Lines kSource = {",I1,I2,I3", "U1,5,,", "U2,,3,", "U3,,4,2"};

TEST(PruneUnconnectedNodesTest, KeepsConnectedAndSavedNodes) {
    static const struct {
        const char* what;
        Lines users, items, source;
        // The comparison is strict: at 0.5 a pair of 0.5 goes and one of 0.500001 stays, and cells
        // of -1 connect at -1.5 but not at -1.
        double threshold;
        bool show;
        const char* keptUsers;
        const char* keptItems;
    } cases[] = {
        {"example, show", kUsers, kItems, kSource, 0.5, true, "U1 U2 U3", "I1 I2"},
        {"example", kUsers, kItems, kSource, 0.5, false, "U1 U2", "I1 I2"},
        {"no source data without show", kUsers, kItems, {}, 0.5, false, "U1 U2", "I1 I2"},
        {"names in other letter case",
         kUsers,
         kItems,
         {",i1,i2,i3", "u1,5,,", "u2,,3,", "u3,,4,2"},
         0.5,
         true,
         "U1 U2 U3",
         "I1 I2"},
        {"an item saved by a connected user",
         kUsers,
         kItems,
         {",I1,I2,I3", "U1,5,,1", "U2,,3,", "U3,,4,2"},
         0.5,
         true,
         "U1 U2 U3",
         "I1 I2 I3"},
        {"names the source data lacks have no values there",
         kUsers,
         kItems,
         {",I1,I3", "U1,5,", "U3,,2"},
         0.5,
         true,
         "U1 U2",
         "I1 I2"},
        {"threshold equality does not connect",
         {",A,B,C,D", "A,1,0.5,0,0", "B,0.5,1,0,0", "C,0,0,1,0.500001", "D,0,0,0.500001,1"},
         {},
         {},
         0.5,
         false,
         "C D",
         ""},
        {"the diagonal never connects",
         {",A,B", "A,0.9,0.1", "B,0.1,0.9"},
         {},
         {},
         0.5,
         false,
         "",
         ""},
        {"demoted cells do not connect", {",A,B", "A,1,-1", "B,-1,1"}, {}, {}, -1.0, false, "", ""},
        {"below the threshold they do",
         {",A,B", "A,1,-1", "B,-1,1"},
         {},
         {},
         -1.5,
         false,
         "A B",
         ""},
        // A stays through I1; B's only value points to I3, which has no item edge; no user is
        // connected, so nobody saves I3.
        {"no connected user, show",
         {",A,B", "A,1,0.1", "B,0.1,1"},
         kItems,
         {",I1,I2,I3", "A,1,,", "B,,,1"},
         0.5,
         true,
         "A",
         "I1 I2"},
    };
    for (const auto& c : cases) {
        auto users = TableOf(c.users);
        auto items = TableOf(c.items);
        auto source = TableOf(c.source);
        PruneUnconnectedNodes(*users, *items, *source, c.threshold, c.show);
        // Rows and columns are held against the same text, since a node has to leave both sides of
        // its table or their indices would no longer match.
        EXPECT_EQ(Render(users->GetRowNames()), c.keptUsers) << c.what;
        EXPECT_EQ(Render(users->GetColumnNames()), c.keptUsers) << c.what;
        EXPECT_EQ(Render(items->GetRowNames()), c.keptItems) << c.what;
        EXPECT_EQ(Render(items->GetColumnNames()), c.keptItems) << c.what;
    }
}

TEST(PruneUnconnectedNodesTest, RemainingCellsMoveUpInTheirOrder) {
    // The table is not symmetric: U2 to U3 is 0.5, U3 to U2 is 0.6. A node is judged by its own
    // row, so U3 stays through the 0.6, while U0, with 0.3 at most, goes.
    auto users = TableOf({",U0,U1,U2,U3", "U0,1,0.1,0.2,0.3", "U1,0.1,1,0.8,0.4",
                          "U2,0.2,0.8,1,0.5", "U3,0.3,0.4,0.6,1"});
    auto items = TableOf({});
    auto source = TableOf({});
    PruneUnconnectedNodes(*users, *items, *source, 0.5, false);
    EXPECT_EQ(Render(users->GetRowNames()), "U1 U2 U3");
    EXPECT_EQ(RenderCells(*users), "1 0.8 0.4 | 0.8 1 0.5 | 0.4 0.6 1");
    EXPECT_EQ(items->GetRowCount(), 0);
}

TEST(PruneUnconnectedNodesTest, EmptyCellIsReadOnlyBeforeTheFirstHit) {
    // Row A is scanned against B, then C. In the first case B's cell is empty and is read before
    // the 0.9 for C could end the scan, so it raises.
    static const struct {
        const char* rowA;
        bool raises;
    } cases[] = {
        {"A,1,,0.9", true},
        {"A,1,0.9,", false},    // the scan stops at B
        {"A,,0.9,0.1", false},  // the diagonal is skipped
    };
    for (const auto& c : cases) {
        auto users = TableOf({",A,B,C", c.rowA, "B,0.9,1,0.1", "C,0.1,0.1,1"});
        auto items = TableOf({});
        auto source = TableOf({});
        auto error = Catch<EInvalidArgument>(
            [&] { PruneUnconnectedNodes(*users, *items, *source, 0.5, false); });
        ASSERT_EQ(error.has_value(), c.raises) << c.rowA;
        if (!error) continue;
        EXPECT_STREQ(error->what(), "The cell's value is unavailable.");
        EXPECT_EQ(error->Context().Row, "A");
        EXPECT_EQ(error->Context().Column, "B");
        EXPECT_EQ(users->GetRowCount(), 3) << "nothing is deleted before every decision";
    }
}

TEST(PruneUnconnectedNodesTest, EmptyCellNamesTheFileOfItsTable) {
    // In the first case row A of the users meets its empty cell at B. In the second both users
    // connect through 0.9, so the scan goes on to the items, where row J meets its empty cell at
    // I.
    static const struct {
        std::vector<std::string_view> users;
        std::vector<std::string_view> items;
        const char* file;
    } cases[] = {
        {{",A,B", "A,1,", "B,0.9,1"}, {",I", "I,1"}, "users.csv"},
        {{",A,B", "A,1,0.9", "B,0.9,1"}, {",I,J", "I,1,0.1", "J,,1"}, "items.csv"},
    };
    for (const auto& c : cases) {
        auto users = TableOf(c.users);
        auto items = TableOf(c.items);
        auto source = TableOf({});
        users->SetFileName("users.csv");
        items->SetFileName("items.csv");
        auto error = Catch<EInvalidArgument>(
            [&] { PruneUnconnectedNodes(*users, *items, *source, 0.5, false); });
        ASSERT_TRUE(error) << c.file;
        EXPECT_EQ(error->Context().File, c.file);
    }
}

TEST(PruneUnconnectedNodesTest, RemovedRowWithoutItsColumnRaises) {
    // The second column is X, the second row B. The scan pairs rows and columns by index, so B's 1
    // counts as its diagonal and B, like A, has just 0.1; the deletion by name then looks for a
    // column B.
    auto users = TableOf({",A,X", "A,1,0.1", "B,0.1,1"});
    auto items = TableOf({",I", "I,1"});
    auto source = TableOf({});
    auto error =
        Catch<Exception>([&] { PruneUnconnectedNodes(*users, *items, *source, 0.5, false); });
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "The column named \"B\" was not existing.");
    EXPECT_EQ(items->GetRowCount(), 1) << "the items come after the users";
}

// A table scanned on several threads: nodes 3k and 3k + 1 are joined, every third node stands
// alone; empty cells in two rows of different threads, each before that row's first hit.
TEST(PruneUnconnectedNodesTest, TableOnThreadsKeepsThePairsAndRaisesTheFirstRowsError) {
    const TForcedRanges forced(4);
    constexpr int kNodes = 60;
    const auto build = [](std::vector<int> emptyRows) {
        std::vector<std::string> text(1, "");
        for (int j = 0; j < kNodes; ++j) text[0] += ",n" + std::to_string(j);
        for (int i = 0; i < kNodes; ++i) {
            std::string line = "n" + std::to_string(i);
            // Row 3 gets partner 4, row 4 gets 3, and row 5 gets -1, which equals no column and
            // leaves it with 0.1 throughout.
            const int partner = i % 3 == 0 ? i + 1 : i % 3 == 1 ? i - 1 : -1;
            const bool empty = std::find(emptyRows.begin(), emptyRows.end(), i) != emptyRows.end();
            // The partner is tested before the empty cell, so row 1, whose partner is n0, would
            // keep its 0.9 even when listed. Rows 10 and 55 have partners 9 and 54, which come
            // after the empty cell.
            for (int j = 0; j < kNodes; ++j)
                line += j == partner ? ",0.9" : (j == 0 && empty) ? "," : ",0.1";
            text.push_back(line);
        }
        return std::vector<std::string>(text);
    };
    const auto tableOf = [](const std::vector<std::string>& text) {
        std::vector<std::string_view> lines(text.begin(), text.end());
        return TableOf(lines);
    };
    const auto text = build({});
    auto users = tableOf(text);
    auto items = TableOf({});
    auto source = TableOf({});
    PruneUnconnectedNodes(*users, *items, *source, 0.5, false);
    // Two of every three nodes stay, 40 of 60. With n2 gone, index 2 holds n3, and the last index,
    // 39, holds n58 because n59 stands alone.
    ASSERT_EQ(users->GetRowCount(), kNodes / 3 * 2);
    EXPECT_EQ(users->GetRowNames()[2], "n3");
    EXPECT_EQ(users->GetColumnNames()[kNodes / 3 * 2 - 1], "n58");

    const auto broken = build({55, 10});
    users = tableOf(broken);
    const auto error = Catch<EInvalidArgument>(
        [&] { PruneUnconnectedNodes(*users, *items, *source, 0.5, false); });
    ASSERT_TRUE(error);
    // Row 55's error may come up earlier in time on another thread; the one reported is row 10's,
    // as in a scan from the top.
    EXPECT_EQ(error->Context().Row, "n10");
    EXPECT_EQ(error->Context().Column, "n0");
}

}  // namespace
}  // namespace orbitrelle
