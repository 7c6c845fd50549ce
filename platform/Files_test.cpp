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

}  // namespace
}  // namespace orbitrelle
