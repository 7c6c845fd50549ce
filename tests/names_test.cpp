// The graph id and the two output paths derived from the source data file's name, seen in the
// files written, in the document's graph id, in the page and in the console's name lines. The
// runs use the empty tables, whose expected files differ from case to case only in these names.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "testing/TextOf.h"
#include "tests/EndToEnd.h"

namespace orbitrelle::e2e {
namespace {

using testing_support::Replace;

TEST(OutputNamesTest, FollowTheSourceDataFileName) {
    // A leading "/" stands for the test's own folder, so absolute paths stay inside it.
    static const struct {
        const char* source;
        const char* graphPath;
        const char* pagePath;
        const char* graphId;   // as written into the document and the page
        const char* fileName;  // as the page names the document
    } cases[] = {
        {"/data/ratings.csv", "/data/ratings.xml", "/data/ratings.html", "ratings", "ratings.xml"},
        {"ratings", "ratings.xml", "ratings.html", "ratings", "ratings.xml"},
        {"/old.data/ratings", "/old.data/ratings.xml", "/old.data/ratings.html", "ratings",
         "ratings.xml"},
        {"ratings.old.csv", "ratings.old.xml", "ratings.old.html", "ratings.old",
         "ratings.old.xml"},
        {".csv", ".xml", ".html", "", ".xml"},
        // Written as UTF-8 XML text: Windows-1252 decoded, control bytes as U+FFFD; the paths
        // and the console keep the bytes as they are. The page names the document by a URL, in
        // which every byte but A-Z a-z 0-9 - . _ ~ is percent-encoded, as it is.
        {"sub/R&B <live>.csv", "sub/R&B <live>.xml", "sub/R&B <live>.html", "R&amp;B &lt;live&gt;",
         "R%26B%20%3Clive%3E.xml"},
        {"caf\xE9's.csv", "caf\xE9's.xml", "caf\xE9's.html", "caf\xC3\xA9's", "caf%E9%27s.xml"},
        {"a\x01\x1B b.csv", "a\x01\x1B b.xml", "a\x01\x1B b.html", "a\xEF\xBF\xBD\xEF\xBF\xBD b",
         "a%01%1B%20b.xml"},
    };
    const fs::path fixture = kFixtures / "empty_tables";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        TTempDir folder;
        const std::string root = folder.Path().string();
        auto path = [&](std::string_view name) {
            return name.front() == '/' ? root + std::string(name) : std::string(name);
        };
        auto relative = [&](std::string_view name) {
            return std::string(name.front() == '/' ? name.substr(1) : name);
        };
        WriteBytes(folder.Path() / relative(c.source), ReadBytes(fixture / "ratings.csv"));
        for (const char* input : {"users.csv", "items.csv"})
            fs::copy_file(fixture / input, folder.Path() / input);
        TSnapshot expected = Snapshot(folder.Path());
        expected[relative(c.graphPath)] =
            Replace(ReadBytes(fixture / "expected.xml"), "<graph id=\"ratings\">",
                    "<graph id=\"" + std::string(c.graphId) + "\">");
        expected[relative(c.pagePath)] =
            Replace(Replace(ReadBytes(fixture / "expected.html"), "<title>ratings</title>",
                            "<title>" + std::string(c.graphId) + "</title>"),
                    "value=\"ratings.xml\"", "value=\"" + std::string(c.fileName) + "\"");
        const std::string stderrText =
            Replace(Replace(ReadBytes(fixture / "stderr.txt"), "  \"ratings.csv\"\n",
                            "  \"" + path(c.source) + "\"\n"),
                    "  \"ratings.xml\"\n  \"ratings.html\"\n",
                    "  \"" + path(c.graphPath) + "\"\n  \"" + path(c.pagePath) + "\"\n");

        const TRunResult result = RunProgram(
            folder.Path(), {path(c.source), "users.csv", "items.csv", "0.5", "0", "show"});

        EXPECT_EQ(0, result.ExitStatus);
        EXPECT_EQ("", result.Stdout);
        EXPECT_EQ(stderrText, result.Stderr);
        EXPECT_EQ(expected, Snapshot(folder.Path()));
    }
}

}  // namespace
}  // namespace orbitrelle::e2e
