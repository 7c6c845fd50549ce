/*
 * Checks that IndexOf, answered through the hash index, agrees with the list after each kind of
 * change, and that crafted names cost about as much as random ones. Lookups stand between the
 * changes on purpose: a lookup builds the index, and only an index already built can fall out of
 * date.
 */
#include "platform/THashedStringList.h"

#include <gtest/gtest.h>

#include "testing/CollidingIds.h"

namespace orbitrelle {
namespace {

TEST(THashedStringListTest, FindsNamesIgnoringAsciiCase) {
    THashedStringList names;
    for (const char* name : {"Alice", "bob", "", "Rock & Roll", "\xc3\xa9"}) names.Add(name);
    EXPECT_EQ(names.IndexOf("ALICE"), 0);
    EXPECT_EQ(names.IndexOf("Bob"), 1);
    EXPECT_EQ(names.IndexOf(""), 2);
    EXPECT_EQ(names.IndexOf("rock & roll"), 3);
    EXPECT_EQ(names.IndexOf("\xc3\xa9"), 4);
    // These bytes are the UTF-8 capital of the name at index 4; only ASCII letters are folded, so
    // it is a different name.
    EXPECT_EQ(names.IndexOf("\xc3\x89"), -1);
    EXPECT_EQ(names.IndexOf("Alice "), -1);
    EXPECT_EQ(names.IndexOf("carol"), -1);
}

TEST(THashedStringListTest, GivesTheHighestIndexOfANameStandingTwice) {
    THashedStringList names;
    names.Add("a");
    names.Add("b");
    EXPECT_EQ(names.IndexOf("A"), 0);
    names.Add("A");  // appended after a lookup
    EXPECT_EQ(names.IndexOf("a"), 2);
    names.Put(1, "a");
    EXPECT_EQ(names.IndexOf("a"), 2);
    names.Delete(2);
    EXPECT_EQ(names.IndexOf("a"), 1);
}

TEST(THashedStringListTest, StaysCurrentThroughEveryKindOfChange) {
    THashedStringList names;
    for (int i = 0; i < 1000; ++i) {
        names.Add("n" + std::to_string(i));
        // Looking up after each Add makes the next Add extend an index already in use.
        ASSERT_EQ(names.IndexOf("N" + std::to_string(i)), i);
    }
    names.Delete(0);
    EXPECT_EQ(names.IndexOf("n0"), -1);
    EXPECT_EQ(names.IndexOf("n999"), 998);
    names.Put(5, "renamed");
    EXPECT_EQ(names.IndexOf("n6"), -1);
    EXPECT_EQ(names.IndexOf("RENAMED"), 5);
    names.SetText("x\ny");
    EXPECT_EQ(names.IndexOf("y"), 1);
    EXPECT_EQ(names.IndexOf("renamed"), -1);
    names.Clear();
    EXPECT_EQ(names.IndexOf("x"), -1);
}

TEST(THashedStringListTest, NamesCraftedToCollideTakeNoLongerThanRandomOnes) {
    const double ratio = testing_support::CollidingOverRandom(100000, [](const auto& ids) {
        THashedStringList names;
        for (const std::string& id : ids) names.Add(id);
        for (const std::string& id : ids) ASSERT_GE(names.IndexOf(id), 0);
    });
    EXPECT_LT(ratio, 2.0);
}

}  // namespace
}  // namespace orbitrelle
