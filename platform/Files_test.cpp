#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/Exceptions.h"
#include "testing/FolderFiles.h"
#include "testing/TTempDir.h"

namespace orbitrelle {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Every entry below the folder: a file by its bytes, a link by "-> " and its text, a folder by
// "/"; so that a link replaced by a file, or a file left over, shows.
std::map<std::string, std::string> Listing(const fs::path& folder) {
    std::map<std::string, std::string> listing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink())
            listing[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            listing[name] = "/";
        else
            listing[name] = ReadBytes(entry.path());
    }
    return listing;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    TFileWriter writer(path);
    writer.Write(bytes);
    writer.Commit();
}

// An output that is a link: the file it leads to gets the new content, made beside that file
// (a leftover of a killed run there is removed), and the link stays as it was. "@" in a link
// stands for the folder of the test, for links by absolute path.
TEST(FileWriterLinkTest, ReplacesTheFileTheLinksLeadToAndKeepsTheLinks) {
    static const struct {
        const char* Name;
        std::map<std::string, std::string> Links;  // link -> its text
        std::map<std::string, std::string> Files;  // what stands there before
        const char* Target;                        // the file written through out.csv
    } cases[] = {
        {"IntoAnotherFolder",
         {{"out.csv", "data/real.csv"}},
         {{"data/real.csv", "old"}},
         "data/real.csv"},
        {"ByAbsolutePath",
         {{"out.csv", "@/data/real.csv"}},
         {{"data/real.csv", "old"}},
         "data/real.csv"},
        {"ThroughTwoLinksEachReadFromItsOwnFolder",
         {{"out.csv", "hop/middle"}, {"hop/middle", "../data/real.csv"}},
         {{"data/real.csv", "old"}},
         "data/real.csv"},
        {"ToAFileNotThereYet",
         {{"out.csv", "data/new.csv"}},
         {{"data/other", "x"}},
         "data/new.csv"},
        {"WithALeftoverBesideTheTarget",
         {{"out.csv", "data/real.csv"}},
         {{"data/real.csv", "old"}, {"data/real.csv.tmp-Ab12Cd", "left by a killed run"}},
         "data/real.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing_support::TTempDir folder("writer-links");
        const fs::path root = folder.Path();
        fs::create_directories(root / "hop");
        for (const auto& [name, bytes] : c.Files) WriteBytes(root / name, bytes);
        if (c.Files.contains(c.Target)) fs::permissions(root / c.Target, fs::perms(0640));
        std::map<std::string, std::string> expected = Listing(root);
        for (auto [link, text] : c.Links) {
            if (text.starts_with('@')) text = root.string() + text.substr(1);
            fs::create_symlink(text, root / link);
            expected[link] = "-> " + text;
        }
        expected.erase(std::string(c.Target) + ".tmp-Ab12Cd");
        expected[c.Target] = "new";

        WriteWhole((root / "out.csv").string(), "new");
        EXPECT_EQ(expected, Listing(root));
        if (c.Files.contains(c.Target)) {
            EXPECT_EQ(fs::perms(0640), fs::status(root / c.Target).permissions() & fs::perms::all);
        }
    }
}

// What cannot be written through is refused naming the path given, and nothing is made.
TEST(FileWriterLinkTest, RefusesLinksThatLoopOrLeadIntoNoFolder) {
    static const struct {
        const char* Name;
        std::map<std::string, std::string> Links;
        const char* Reason;
    } cases[] = {
        {"ToItself", {{"out.csv", "out.csv"}}, "Too many levels of symbolic links"},
        {"InACircle", {{"out.csv", "b"}, {"b", "out.csv"}}, "Too many levels of symbolic links"},
        {"IntoAMissingFolder", {{"out.csv", "nowhere/x.csv"}}, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing_support::TTempDir folder("writer-links");
        for (const auto& [link, text] : c.Links) fs::create_symlink(text, folder.Path() / link);
        const auto before = Listing(folder.Path());
        const std::string path = (folder.Path() / "out.csv").string();
        try {
            WriteWhole(path, "new");
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& error) {
            EXPECT_EQ("Cannot create file \"" + path + "\": " + c.Reason + ".",
                      std::string(error.what()));
        }
        EXPECT_EQ(before, Listing(folder.Path()));
    }
}

struct TPairCase {
    const char* Name;
    bool FirstEarlier;   // the first file stands there before
    bool FirstIsLink;    // the first path is a link to data/first.csv
    const char* Broken;  // the path that becomes a directory before the naming, or null
};

// Two files committed together: when either cannot be named (its path became a directory
// meanwhile, which stops root as well), both paths hold what they held, the very same files
// (a file that was not there is not there), and no temporary name is left.
TEST(CommitBothTest, BothNewOrBothAsTheyWere) {
    static const TPairCase cases[] = {
        {"BothNew", true, false, nullptr},
        {"BothNewWhereTheFirstWasNot", false, false, nullptr},
        {"SecondFails", true, false, "second.csv"},
        {"SecondFailsWhereTheFirstWasNot", false, false, "second.csv"},
        {"SecondFailsWithTheFirstThroughALink", true, true, "second.csv"},
        {"FirstFails", true, false, "first.csv"},
    };
    for (const TPairCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing_support::TTempDir folder("commit-both");
        const fs::path root = folder.Path();
        const fs::path firstFile = root / (c.FirstIsLink ? "data/first.csv" : "first.csv");
        fs::create_directories(root / "data");
        if (c.FirstEarlier) WriteBytes(firstFile, "earlier first");
        if (c.FirstIsLink) fs::create_symlink("data/first.csv", root / "first.csv");
        WriteBytes(root / "second.csv", "earlier second");
        struct stat earlierFirst {};
        if (c.FirstEarlier) {
            ASSERT_EQ(0, stat(firstFile.c_str(), &earlierFirst));
        }

        const std::string first = (root / "first.csv").string();
        const std::string second = (root / "second.csv").string();
        TFileWriter firstWriter(first);
        TFileWriter secondWriter(second);
        firstWriter.Write("new first");
        secondWriter.Write("new second");
        firstWriter.Finish();
        secondWriter.Finish();
        if (c.Broken != nullptr) {
            fs::remove(root / c.Broken);
            WriteBytes(root / c.Broken / "inside", "x");
        }
        auto expected = Listing(root);
        if (c.Broken == nullptr) {
            expected[firstFile.lexically_relative(root).string()] = "new first";
            expected["second.csv"] = "new second";
            CommitBoth(firstWriter, secondWriter);
            EXPECT_EQ(expected, Listing(root));
            continue;
        }
        try {
            CommitBoth(firstWriter, secondWriter);
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& error) {
            EXPECT_EQ("Cannot create file \"" + (root / c.Broken).string() + "\": Is a directory.",
                      std::string(error.what()));
        }
        EXPECT_EQ(expected, Listing(root));
        struct stat now {};
        if (c.FirstEarlier && std::string(c.Broken) != "first.csv") {
            ASSERT_EQ(0, stat(firstFile.c_str(), &now));
            EXPECT_EQ(earlierFirst.st_ino, now.st_ino);
            EXPECT_EQ(1u, now.st_nlink);
        }
    }
}

}  // namespace
}  // namespace orbitrelle
