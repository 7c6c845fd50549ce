#include "platform/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "testing/FolderFiles.h"
#include "testing/TTempDir.h"
#include "testing/TextOf.h"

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

// Bytes with no period, so that a piece read from a wrong place shows.
std::string Pattern(std::size_t size) {
    std::minstd_rand random(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

// The bytes as a pipe gives them, under the name /dev/fd/N, fed from a thread of its own.
class TPipe {
  public:
    explicit TPipe(std::string bytes) : FBytes(std::move(bytes)) {
        if (pipe(FEnds) != 0) throw std::runtime_error("no pipe");
        FWriter = std::thread([this] {
            // A reader that gives up early ends the writing, not the test.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            for (std::size_t at = 0; at < FBytes.size();) {
                const ssize_t put = write(FEnds[1], FBytes.data() + at, FBytes.size() - at);
                if (put <= 0) break;
                at += static_cast<std::size_t>(put);
            }
            close(FEnds[1]);
        });
    }
    ~TPipe() {
        close(FEnds[0]);
        FWriter.join();
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;

    std::string Name() const { return "/dev/fd/" + std::to_string(FEnds[0]); }

  private:
    std::string FBytes;
    int FEnds[2] = {-1, -1};
    std::thread FWriter;
};

// What a file reads as, every way: whole, in chunks from the start and from a third in, and at
// its end, where a read gives what is left.
void ExpectReadsAs(const std::string& name, const std::string& bytes) {
    const TRandomAccessFile file(name);
    ASSERT_EQ(bytes.size(), file.Size());
    for (const std::size_t from : {std::size_t{0}, bytes.size() / 3}) {
        std::string read;
        file.ReadInChunks(from, [&](std::string_view chunk) { read += chunk; });
        EXPECT_TRUE(read == bytes.substr(from)) << "from " << from;
    }
    char end[8] = {};
    const std::size_t last = std::min<std::size_t>(bytes.size(), 3);
    EXPECT_EQ(last, file.ReadAt(bytes.size() - last, end, sizeof end));
    EXPECT_EQ(bytes.substr(bytes.size() - last), std::string(end, last));
    EXPECT_EQ(0u, file.ReadAt(bytes.size(), end, sizeof end));
}

// Sizes around the pieces the files are read in (a few megabytes), large ones in several.
TEST(FileReadingTest, ReadsEveryByteOfFilesAndPipesOfAnySize) {
    testing_support::TTempDir dir;
    const std::string path = (dir.Path() / "data.bin").string();
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4099}, (std::size_t{9} << 20) + 3}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        WriteBytes(path, bytes);
        EXPECT_TRUE(ReadWholeFile(path).View() == bytes);
        EXPECT_EQ(size, FileSize(path));
        ExpectReadsAs(path, bytes);
        // A pipe is read once, into a copy that is read again as often as asked.
        {
            const TPipe piped(bytes);
            ExpectReadsAs(piped.Name(), bytes);
        }
        const TPipe piped(bytes);
        EXPECT_TRUE(ReadWholeFile(piped.Name()).View() == bytes);
    }
}

// Every way of reading gives the same error for a file that cannot be read; a pipe also when its
// copy cannot be made.
TEST(FileReadingTest, SaysWhyAFileCannotBeRead) {
    testing_support::TTempDir dir;
    const std::string missing = (dir.Path() / "missing.xml").string();
    const std::string folder = dir.Path().string();
    const std::string file = (dir.Path() / "file").string();
    WriteBytes(file, "x");
    const std::vector<std::function<void(const std::string&)>> readings = {
        [](const std::string& name) { ReadWholeFile(name); },
        [](const std::string& name) { FileSize(name); },
        [](const std::string& name) { TRandomAccessFile{name}; }};
    const auto errorOf = [](const std::function<void()>& read) {
        const std::optional<EFOpenError> error =
            testing_support::Catch<EFOpenError>([&] { read(); });
        return error ? std::string(error->what()) : "no error";
    };
    for (const auto& read : readings) {
        EXPECT_EQ("Cannot open file \"" + missing + "\": No such file or directory.",
                  errorOf([&] { read(missing); }));
        EXPECT_EQ("Cannot open file \"" + folder + "\": it is a directory.",
                  errorOf([&] { read(folder); }));
    }

    const char* const earlier = std::getenv("TMPDIR");
    const std::optional<std::string> kept =
        earlier != nullptr ? std::optional<std::string>(earlier) : std::nullopt;
    for (const auto& [temporary, reason] :
         {std::pair{missing, "No such file or directory"}, std::pair{file, "Not a directory"}}) {
        setenv("TMPDIR", temporary.c_str(), 1);
        const TPipe piped("<GraphXML/>");
        EXPECT_EQ("Cannot open file \"" + piped.Name() + "\": no temporary file for its copy in " +
                      temporary + ": " + reason + ".",
                  errorOf([&] { TRandomAccessFile{piped.Name()}; }));
    }
    if (kept)
        setenv("TMPDIR", kept->c_str(), 1);
    else
        unsetenv("TMPDIR");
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

// As root, with links and folders owned by nobody: a link in a sticky folder that anyone may
// write to, owned by neither this user nor the folder's owner, is refused saying why, and the
// file it leads to is kept; every other link is written through. Where the kernel guards links
// (fs.protected_symlinks), it decides each case alike.
TEST(FileWriterLinkTest, FollowsNoLinkThatTheKernelWouldNotFollow) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to make files of another user";
    constexpr uid_t kNobody = 65534;
    static const struct {
        const char* Name;
        mode_t Mode;  // of the folder the link stands in
        uid_t FolderOwner;
        uid_t LinkOwner;
        bool ThroughOwnLink;  // the path written is an own link to that link
        bool Refused;
    } cases[] = {
        {"AnothersLinkInASharedStickyFolder", 01777, 0, kNobody, false, true},
        {"ReachedThroughAnOwnLink", 01777, 0, kNobody, true, true},
        {"OwnLinkThere", 01777, 0, 0, false, false},
        {"TheFolderOwnersLink", 01777, kNobody, kNobody, false, false},
        {"InAStickyFolderOnlyItsOwnerWrites", 01755, 0, kNobody, false, false},
        {"InAFolderAnyoneWritesWithoutTheStickyBit", 0777, 0, kNobody, false, false},
    };
    const bool kernelGuards = ReadBytes("/proc/sys/fs/protected_symlinks").starts_with('1');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing_support::TTempDir folder("writer-links");
        const fs::path root = folder.Path();
        fs::create_directories(root / "shared");
        fs::create_directories(root / "victim");
        WriteBytes(root / "victim/notes.svg", "the victim's");
        ASSERT_EQ(0, chown((root / "shared").c_str(), c.FolderOwner, c.FolderOwner));
        ASSERT_EQ(0, chmod((root / "shared").c_str(), c.Mode));
        fs::create_symlink("../victim/notes.svg", root / "shared/picture.svg");
        ASSERT_EQ(0, lchown((root / "shared/picture.svg").c_str(), c.LinkOwner, c.LinkOwner));
        if (c.ThroughOwnLink) fs::create_symlink("shared/picture.svg", root / "mine.svg");
        const std::string path = (root / (c.ThroughOwnLink ? "mine.svg" : "shared/picture.svg"));
        if (kernelGuards) {
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            EXPECT_EQ(c.Refused, fd < 0 && errno == EACCES);
            if (fd >= 0) close(fd);
        }
        const auto before = Listing(root);
        try {
            WriteWhole(path, "new");
            EXPECT_FALSE(c.Refused);
            EXPECT_EQ("new", ReadBytes(root / "victim/notes.svg"));
            EXPECT_TRUE(fs::is_symlink(root / "shared/picture.svg"));
        } catch (const EFCreateError& error) {
            EXPECT_TRUE(c.Refused) << error.what();
            EXPECT_EQ(
                "Cannot create file \"" + path + "\": " + std::string(kProtectedLinkReason) + ".",
                std::string(error.what()));
            EXPECT_EQ(before, Listing(root));
        }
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
