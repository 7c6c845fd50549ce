/*
 * Exercises the list of text lines first in memory and then against real files. The memory tests
 * put text or single lines in and compare the split lines, the joined text or the error raised.
 * The file tests share a fixture that owns a temporary directory, and look at exact bytes, file
 * modes and the names left there. Both append-only and loaded or edited lists occur, because the
 * two are joined and written along different paths.
 */
#include "platform/TStringList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "testing/TTempDir.h"

namespace orbitrelle {
namespace {

// Copies each view into a string of its own, so the result can be compared as a whole and outlives
// later changes of the list.
std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list[i]);
    return lines;
}

TEST(TStringListTest, SplitsTextAtEveryKindOfLineBreak) {
    using V = std::vector<std::string>;
    // The text is a std::string because one row needs bytes after a NUL: its explicit length 7
    // keeps them, where a plain literal would end there.
    static const struct {
        std::string text;
        V lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},            // a break at the very end starts no further line
        {"a\r\n\r\n", {"a", ""}},  // but an empty line before it stays
        {"\n", {""}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},                  // LF CR is two breaks
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},  // a NUL byte ends the text
        {"\xff\xfe x\t", {"\xff\xfe x\t"}},          // bytes as they are
    };
    for (const auto& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(TStringListTest, TextEndsEveryLineWithCrLf) {
    TStringList list;
    list.SetText("a\nb\rc");
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
    list.Add("d");
    list.Put(0, "x");
    list.Delete(1);
    EXPECT_EQ(list.Text(), "x\r\nc\r\nd\r\n");
    list.Clear();
    EXPECT_EQ(list.Text(), "");
    list.Add("");
    EXPECT_EQ(list.Text(), "\r\n");
}

TEST(TStringListTest, AddAcceptsAViewIntoItself) {
    TStringList list;
    list.Add("first line");
    for (int i = 0; i < 100; ++i) list.Add(list[0]);  // the buffer moves while copying
    EXPECT_EQ(list[100], "first line");
    // From position 6 on, "first line" is "line"; Put has to copy the view before its own append
    // can move the buffer.
    list.Put(3, list[100].substr(6));
    EXPECT_EQ(list[3], "line");
}

TEST(TStringListTest, RefusesIndicesOutsideWithTheIndex) {
    TStringList list;
    list.Add("a");
    for (int index : {-1, 1}) {
        try {
            list.Delete(index);
            FAIL() << index;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Index(), index);
            EXPECT_STREQ(e.what(),
                         ("List index out of bounds (" + std::to_string(index) + ").").c_str());
        }
        EXPECT_THROW(list.Get(index), EStringListError);
        EXPECT_THROW(list.Put(index, "x"), EStringListError);
    }
    EXPECT_EQ(list.Count(), 1);
}

TEST(TStringListTest, IndexOfIgnoresAsciiCaseAndGivesTheFirst) {
    TStringList list;
    list.SetText("Alpha\nbeta\nALPHA\n\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(list.IndexOf("alpha"), 0);
    EXPECT_EQ(list.IndexOf("BETA"), 1);
    EXPECT_EQ(list.IndexOf("beta "), -1);
    EXPECT_EQ(list.IndexOf("\xc3\xa9t\xc3\xa9"), 3);
    EXPECT_EQ(list.IndexOf("\xc3\x89T\xc3\x89"), -1);  // only ASCII letters fold
}

class TStringListFileTest : public testing::Test {
  protected:
    std::string Path(const std::string& name) const { return FDir + "/" + name; }
    // Binary mode keeps CR LF as written. A file that cannot be opened reads as empty.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Sorted because a directory iterator gives no fixed order; a temporary file left behind would
    // show up as an extra name.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FDir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    testing_support::TTempDir FFolder{"stringlist"};
    // Declared after FFolder because members are initialised in declaration order and this one
    // reads its path.
    std::string FDir = FFolder.Path().string();
};

TEST_F(TStringListFileTest, SavesAndLoadsBytesExactly) {
    TStringList list;
    list.Add("<?xml version=\"1.0\"?>");
    list.Add("");
    list.Add("caf\xc3\xa9");
    list.SaveToFile(Path("out.xml"));
    EXPECT_EQ(Read(Path("out.xml")), "<?xml version=\"1.0\"?>\r\n\r\ncaf\xc3\xa9\r\n");

    TStringList loaded;
    loaded.LoadFromFile(Path("out.xml"));
    EXPECT_EQ(Lines(loaded), Lines(list));
    loaded.Delete(0);  // saved line by line now
    loaded.SaveToFile(Path("out.xml"));
    EXPECT_EQ(Read(Path("out.xml")), "\r\ncaf\xc3\xa9\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.xml"});
}

TEST_F(TStringListFileTest, LoadingAMissingFileOrADirectoryNamesIt) {
    TStringList list;
    for (const std::string& path : {Path("missing.csv"), FDir}) {
        try {
            list.LoadFromFile(path);
            FAIL() << path;
        } catch (const EFOpenError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(TStringListFileTest, AFailedSaveLeavesTheOldFileAndNoTemporary) {
    { std::ofstream(Path("old.xml")) << "old"; }
    std::filesystem::create_directory(Path("dir.xml"));
    TStringList list;
    list.Add("new");
    // The target name belongs to a directory here; in the next call the folder of the target does
    // not exist.
    EXPECT_THROW(list.SaveToFile(Path("dir.xml")), EFCreateError);
    EXPECT_THROW(list.SaveToFile(Path("nodir/x.xml")), EFCreateError);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dir.xml", "old.xml"}));

    if (geteuid() != 0) {  // root writes anywhere
        // Without write permission on the directory no file can be created or renamed in it,
        // although old.xml itself could be written.
        chmod(FDir.c_str(), 0500);
        EXPECT_THROW(list.SaveToFile(Path("old.xml")), EFCreateError);
        chmod(FDir.c_str(), 0700);
    }
    EXPECT_EQ(Read(Path("old.xml")), "old");
}

TEST_F(TStringListFileTest, ANewFileGetsTheModeOfAnyNewFile) {
    // The mask applies to the whole process, so it is put back right after the save. 0666 without
    // the bits of 027 is 0640.
    const mode_t mask = umask(027);
    TStringList list;
    list.Add("new");
    list.SaveToFile(Path("new.xml"));
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(Path("new.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"new.xml"}));
}

TEST_F(TStringListFileTest, SavingKeepsTheModeOfAnExistingFile) {
    { std::ofstream(Path("kept.xml")) << "old"; }
    // Under the common mask 022 a new file would get 0644, so 0640 after the save shows that the
    // old mode was carried over.
    chmod(Path("kept.xml").c_str(), 0640);
    TStringList list;
    list.Add("new");
    list.SaveToFile(Path("kept.xml"));
    struct stat info {};
    ASSERT_EQ(stat(Path("kept.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Read(Path("kept.xml")), "new\r\n");
}

}  // namespace
}  // namespace orbitrelle
