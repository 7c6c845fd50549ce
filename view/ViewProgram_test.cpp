// The orbitrelle-view program itself, started as a user starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

extern char** environ;

namespace orbitrelle {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 10,000 users and 10,000 items, each joined to the next ten of its kind: a second or more of
// layout.
std::string GraphOfSeconds() {
    constexpr int kPerKind = 10000;
    std::string text = "<?xml version=\"1.0\"?>\r\n\r\n<GraphXML>\r\n  <graph id=\"large\">\r\n";
    for (const std::string prefix : {"row_", "column_"})
        for (int i = 0; i < kPerKind; ++i)
            text += "    <node name=\"" + prefix + std::to_string(i) + "\"><label>n" +
                    std::to_string(i) + "</label></node>\r\n";
    for (const std::string prefix : {"row_", "column_"})
        for (int i = 0; i < kPerKind; ++i)
            for (int k = 1; k <= 10; ++k)
                text += "    <edge source=\"" + prefix + std::to_string(i) + "\" target =\"" +
                        prefix + std::to_string((i + k) % kPerKind) +
                        "\"><label>0.90</label><style><line linewidth=\"1\" /></style></edge>\r\n";
    return text + "  </graph>\r\n</GraphXML>\r\n";
}

// Interrupted by SIGINT, SIGTERM or SIGHUP while it lays the graph out, the viewer ends its
// half-written progress line, says so on a line of its own, exits with 128 + the signal and
// leaves the earlier output as it was, with no other file.
TEST(ViewProgramTest, StopsAtOnceWhenInterrupted) {
    // A name of this process's own, so that test runs side by side do not meet.
    const std::string name = "view-interrupted-" + std::to_string(getpid());
    const fs::path folder = fs::path(testing::TempDir()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "large.xml", std::ios::binary) << GraphOfSeconds();
    const std::string earlier = "an earlier page\n";
    std::ofstream(folder / "large.view.html", std::ios::binary) << earlier;

    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        const std::string errPath = (folder.parent_path() / (name + ".stderr")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string program = ORBITRELLE_VIEW_BINARY;
        std::string input = (folder / "large.xml").string();
        char* argv[] = {program.data(), input.data(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(0, posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ));
        posix_spawn_file_actions_destroy(&actions);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (ReadBytes(errPath).find("Laying out") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));

        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(128 + signal, WEXITSTATUS(status));
        const std::string err = ReadBytes(errPath);
        EXPECT_TRUE(err.ends_with(" ...\nError: interrupted\n")) << err;
        EXPECT_EQ(earlier, ReadBytes(folder / "large.view.html"));
        EXPECT_EQ(2, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    fs::remove_all(folder);
    fs::remove(folder.parent_path() / (name + ".stderr"));
}

}  // namespace
}  // namespace orbitrelle
