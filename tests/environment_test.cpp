// The three programs in the surroundings a careless user or a hostile one gives them: standard
// descriptors closed, outputs that are no regular files, a console nobody reads.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/TextOf.h"
#include "tests/EndToEnd.h"

namespace orbitrelle::e2e {
namespace {

using testing_support::LastLine;

struct TProgram {
    const char* Name;
    std::string Binary;
    std::vector<std::string> Arguments;
    const char* Output;  // one of the files it writes
};

void PrintTo(const TProgram& p, std::ostream* out) { *out << p.Name; }

std::vector<TProgram> Programs() {
    std::vector<TProgram> programs = {
        {"Main",
         ORBITRELLE_BINARY,
         {"ratings.csv", "users.csv", "items.csv", "0.45", "0", "show"},
         "ratings.xml"},
        {"Sims", ORBITRELLE_SIMS_BINARY, {"ratings.csv"}, "ratings.items_sims.csv"},
    };
#ifdef ORBITRELLE_VIEW_BINARY
    programs.push_back({"View", ORBITRELLE_VIEW_BINARY, {"graph.xml"}, "graph.view.html"});
#endif
    return programs;
}

// The inputs every program of the table reads: a graph's three files and its document.
void WriteInputs(const fs::path& folder) {
    const fs::path fixture = kFixtures / "five_users_show";
    for (const char* name : {"ratings.csv", "users.csv", "items.csv"})
        fs::copy_file(fixture / name, folder / name);
    fs::copy_file(fixture / "expected.xml", folder / "graph.xml");
}

TRunResult RunIn(const TProgram& program, const fs::path& folder, const TLimits& limits = {}) {
    return TStartedProgram(folder, program.Arguments, limits, "C", program.Binary).Wait();
}

class EnvironmentTest : public ::testing::TestWithParam<TProgram> {};

// A program started with standard descriptors closed must not let a file it opens take one of
// their numbers: its console text would go into that file.
TEST_P(EnvironmentTest, ClosedDescriptorsLeaveTheOutputsAsWithThemOpen) {
    TTempDir reference;
    WriteInputs(reference.Path());
    const TRunResult expected = RunIn(GetParam(), reference.Path());
    ASSERT_EQ(0, expected.ExitStatus) << expected.Stderr;

    for (const std::vector<int>& closed : {std::vector<int>{2}, {1, 2}, {0, 1, 2}, {0}}) {
        SCOPED_TRACE("closed " + ::testing::PrintToString(closed));
        TTempDir folder;
        WriteInputs(folder.Path());
        EXPECT_EQ(0, RunIn(GetParam(), folder.Path(), {.Closed = closed}).ExitStatus);
        EXPECT_EQ(Snapshot(reference.Path()), Snapshot(folder.Path()));
    }
}

// Everything a FIFO receives until its last writer goes, read on a thread of its own so that
// the writer never waits; the reader is there before any writer comes.
class TFifoReader {
  public:
    explicit TFifoReader(const fs::path& path)
        : FRead(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
          FHold(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (FRead < 0 || FHold < 0) throw std::runtime_error("cannot open the FIFO");
        FThread = std::thread([this] {
            char buffer[1 << 16];
            for (;;) {
                const ssize_t got = read(FRead, buffer, sizeof buffer);
                if (got > 0)
                    FBytes.append(buffer, static_cast<std::size_t>(got));
                else if (got == 0)
                    return;  // no writer left
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~TFifoReader() {
        if (FThread.joinable()) Bytes();
        close(FRead);
    }
    TFifoReader(const TFifoReader&) = delete;
    TFifoReader& operator=(const TFifoReader&) = delete;

    // What came, once the writers other than this reader's own are gone.
    const std::string& Bytes() {
        close(FHold);
        FThread.join();
        return FBytes;
    }

  private:
    int FRead;
    int FHold;  // a writer of the reader's own, so that the FIFO ends only when it is closed
    std::string FBytes;
    std::thread FThread;
};

// An output path that holds a FIFO or a link to /dev/null is written into and stays what it is;
// the other outputs are written as always.
TEST_P(EnvironmentTest, WritesIntoAPipeOrADeviceAsItStands) {
    const TProgram& program = GetParam();
    TTempDir reference;
    WriteInputs(reference.Path());
    ASSERT_EQ(0, RunIn(program, reference.Path()).ExitStatus);
    TSnapshot expected = Snapshot(reference.Path());
    const std::string output = expected.at(program.Output);
    expected.erase(program.Output);

    TTempDir piped;
    WriteInputs(piped.Path());
    const fs::path fifo = piped.Path() / program.Output;
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    TFifoReader reader(fifo);
    const TRunResult result = RunIn(program, piped.Path());
    EXPECT_EQ(0, result.ExitStatus) << result.Stderr;
    EXPECT_EQ(output, reader.Bytes());
    EXPECT_TRUE(fs::is_fifo(fifo));
    fs::remove(fifo);
    EXPECT_EQ(expected, Snapshot(piped.Path()));

    TTempDir nulled;
    WriteInputs(nulled.Path());
    const fs::path link = nulled.Path() / program.Output;
    fs::create_symlink("/dev/null", link);
    EXPECT_EQ(0, RunIn(program, nulled.Path()).ExitStatus);
    EXPECT_TRUE(fs::is_symlink(link));
    fs::remove(link);
    EXPECT_EQ(expected, Snapshot(nulled.Path()));

    // A socket cannot be opened as a file; it is refused as a directory is.
    TTempDir bound;
    WriteInputs(bound.Path());
    const fs::path socketPath = bound.Path() / program.Output;
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(0, bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address));
    const TRunResult refused = RunIn(program, bound.Path());
    close(server);
    EXPECT_EQ(2, refused.ExitStatus);
    EXPECT_EQ(
        "Error: Cannot create file \"" + std::string(program.Output) + "\": it is a socket.\n",
        LastLine(refused.Stderr));
    EXPECT_TRUE(fs::is_socket(socketPath));
}

// An output path that is a link to a file in another folder: the file the link leads to gets
// the output (a file not there yet is made), the link stays, and no temporary file is left in
// either folder; from unnamed files or from named ones.
TEST_P(EnvironmentTest, WritesThroughALinkIntoTheFileItLeadsTo) {
    const TProgram& program = GetParam();
    TTempDir reference;
    WriteInputs(reference.Path());
    ASSERT_EQ(0, RunIn(program, reference.Path()).ExitStatus);
    TSnapshot expected = Snapshot(reference.Path());
    const std::string output = expected.at(program.Output);
    expected.erase(program.Output);

    for (const std::string preload : {"", ORBITRELLE_NO_UNNAMED_FILES}) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(preload + (earlier ? " over an earlier file" : " to no file yet"));
            TTempDir folder;
            WriteInputs(folder.Path());
            fs::create_directory(folder.Path() / "kept");
            if (earlier) WriteBytes(folder.Path() / "kept" / "real", "earlier");
            const fs::path link = folder.Path() / program.Output;
            fs::create_symlink("kept/real", link);
            TLimits limits;
            if (!preload.empty())
                limits.Environment = {"LD_PRELOAD=" + preload,
                                      "ASAN_OPTIONS=verify_asan_link_order=0"};
            const TRunResult result = RunIn(program, folder.Path(), limits);
            EXPECT_EQ(0, result.ExitStatus) << result.Stderr;
            ASSERT_TRUE(fs::is_symlink(link));
            EXPECT_EQ("kept/real", fs::read_symlink(link));
            fs::remove(link);
            TSnapshot written = expected;
            written["kept/"] = "";
            written["kept/real"] = output;
            EXPECT_EQ(written, Snapshot(folder.Path()));
        }
    }
}

// A file size limit (a full disk, to the program) and a standard output whose reader is gone:
// each program says so in its "Error: ..." line, on a line of its own, and leaves no output.
TEST_P(EnvironmentTest, ReportsAFullDiskAndAClosedPipeAsErrors) {
    const TProgram& program = GetParam();
    TTempDir folder;
    WriteInputs(folder.Path());
    const TSnapshot before = Snapshot(folder.Path());
    // The limit holds for a captured stderr file too: the console goes to a pipe instead.
    int console[2];
    ASSERT_EQ(0, pipe2(console, O_CLOEXEC));
    const TRunResult full = RunIn(program, folder.Path(), {.FileSize = 64, .Stderr = console[1]});
    close(console[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = read(console[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    close(console[0]);
    EXPECT_EQ(2, full.ExitStatus);
    EXPECT_THAT(
        std::string(LastLine(said)),
        ::testing::MatchesRegex("Error: Cannot create file \"[^\"]+\": File too large\\.\n"))
        << said;
    EXPECT_EQ(before, Snapshot(folder.Path()));

    if (program.Binary == ORBITRELLE_BINARY) return;  // it writes nothing on the standard output
    int ends[2];
    ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
    close(ends[0]);
    const TRunResult closed =
        TStartedProgram(folder.Path(), {"--version"}, {.Stdout = ends[1]}, "C", program.Binary)
            .Wait();
    close(ends[1]);
    EXPECT_EQ(2, closed.ExitStatus);
    EXPECT_EQ("Error: cannot write the standard output: Broken pipe\n", closed.Stderr);
}

INSTANTIATE_TEST_SUITE_P(Programs, EnvironmentTest, ::testing::ValuesIn(Programs()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orbitrelle::e2e
