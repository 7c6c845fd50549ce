/*
 * Checks the text functions against a table of paths, and the ones that ask the kernel against the
 * test's own program file and /tmp.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

TEST(PathsTest, DerivesNamesFromAPath) {
    // The rows cover the edges: ".csv" is all extension, so nothing is left without it; a closing
    // slash gives an empty name; a lone closing dot is an extension, so "a.b/c." turns into
    // "a.b/c.xml".
    static const struct {
        const char* path;
        const char* name;
        const char* withoutExt;
        const char* xml;
        const char* dir;
    } cases[] = {
        {"/data/ratings.csv", "ratings.csv", "/data/ratings", "/data/ratings.xml", "/data/"},
        {"ratings", "ratings", "ratings", "ratings.xml", ""},
        {"/old.data/ratings", "ratings", "/old.data/ratings", "/old.data/ratings.xml",
         "/old.data/"},
        {"ratings.old.csv", "ratings.old.csv", "ratings.old", "ratings.old.xml", ""},
        {".csv", ".csv", "", ".xml", ""},
        {"dir/", "", "dir/", "dir/.xml", "dir/"},
        {"a.b/c.", "c.", "a.b/c", "a.b/c.xml", "a.b/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(RemoveFileExt(c.path), c.withoutExt) << c.path;
        EXPECT_EQ(ChangeFileExt(c.path, ".xml"), c.xml) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
    }
}

TEST(PathsTest, KnowsTheProgramFileAndSameFiles) {
    const std::string self = ProgramFilePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_TRUE(SameFile(self, "/proc/self/exe"));
    EXPECT_TRUE(SameFile("/tmp", "/tmp/../tmp/."));
    EXPECT_FALSE(SameFile(self, "/tmp"));
    // Equal text is not enough: a file that does not exist is not even the same as itself.
    EXPECT_FALSE(SameFile("/no/such/file", "/no/such/file"));
}

}  // namespace
}  // namespace orbitrelle
