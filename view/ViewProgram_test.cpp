// The orbitrelle-view program itself, started as a user starts it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

#include "testing/ChildProgram.h"
#include "testing/FolderFiles.h"
#include "testing/TTempDir.h"

namespace orbitrelle {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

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
    const testing_support::TTempDir scratch{"orbitrelle-view"};
    const fs::path& folder = scratch.Path();
    WriteBytes(folder / "large.xml", GraphOfSeconds());
    const std::string earlier = "an earlier page\n";
    WriteBytes(folder / "large.view.html", earlier);

    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        testing_support::TChildProgram program(ORBITRELLE_VIEW_BINARY, folder, {"large.xml"});

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (program.Stderr().find("Laying out") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        program.Signal(signal);
        const testing_support::TRunResult result = program.Wait();

        EXPECT_EQ(128 + signal, result.ExitStatus);
        EXPECT_TRUE(result.Stderr.ends_with(" ...\nError: interrupted\n")) << result.Stderr;
        EXPECT_EQ(earlier, ReadBytes(folder / "large.view.html"));
        EXPECT_EQ(2, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
}

}  // namespace
}  // namespace orbitrelle
