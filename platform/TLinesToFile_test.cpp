/*
 * Holds the streaming sink to what a TStringList gives: the same bytes on success and the same
 * error text on failure. Both tests end by listing the temporary folder, where a leftover
 * temporary file would show.
 */
#include "platform/TLinesToFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/TStringList.h"
#include "testing/TTempDir.h"

namespace orbitrelle {
namespace {

class TLinesToFileTest : public testing::Test {
  protected:
    std::string Path(const std::string& name) const { return (FFolder.Path() / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
            names.push_back(entry.path().filename());
        // A directory iterator gives its entries in no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }
    testing_support::TTempDir FFolder{"linestofile"};
};

TEST_F(TLinesToFileTest, WritesTheBytesTheListWouldSave) {
    TStringList appended;  // its buffer is its text
    appended.Add("b");
    appended.Add("");
    TStringList edited;  // saved line by line
    edited.Add("gone");
    edited.Add("c\xc3\xa9");
    edited.Delete(0);
    const std::string large(300000, 'x');  // more than the writer buffers

    TStringList expected;
    TLinesToFile file(Path("out.xml"));
    // Both sinks get one sequence through their common interface, so a difference in the result
    // comes from how each handles the lines.
    for (TLineSink* sink : std::initializer_list<TLineSink*>{&expected, &file}) {
        sink->AddLine("a");
        sink->AddLines(appended);
        sink->AddLine(large);
        sink->AddLines(edited);
        // An empty list must add nothing, not even an empty line.
        sink->AddLines(TStringList());
    }
    EXPECT_FALSE(std::filesystem::exists(Path("out.xml")));  // named by the commit alone
    file.Commit();
    EXPECT_EQ(Read(Path("out.xml")), expected.Text());
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.xml"});
}

TEST_F(TLinesToFileTest, AFailureIsRaisedAtTheCommitAsSavingWouldRaiseIt) {
    // There are two ways to fail here: "dir.xml" is already a directory, which a file cannot
    // replace, and "nodir/x.xml" lies in a folder that does not exist.
    std::filesystem::create_directory(Path("dir.xml"));
    for (const char* name : {"dir.xml", "nodir/x.xml"}) {
        SCOPED_TRACE(name);
        TStringList list;
        list.Add("line");
        std::string saving;
        try {
            list.SaveToFile(Path(name));
        } catch (const EFCreateError& e) {
            saving = e.what();
        }
        // The list must really have failed, or there would be no error text to compare with.
        ASSERT_NE(saving, "");

        TLinesToFile file(Path(name));
        // Neither call may raise, even if the file could not be created; the error belongs to
        // Commit.
        file.AddLine("line");
        file.AddLines(list);
        try {
            file.Commit();
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), saving);
        }
    }
    // Just the directory made at the start remains: neither the list nor the sink left a file.
    EXPECT_EQ(Entries(), std::vector<std::string>{"dir.xml"});
}

}  // namespace
}  // namespace orbitrelle
