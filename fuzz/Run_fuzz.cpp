// The whole run in-process on three fuzzed files with fuzzed settings, in a temporary folder:
// it ends with a status and never crashes, hangs or lets a foreign exception out.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/Run.h"
#include "platform/Console.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/orbitrelle-fuzz-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return folder;
}

void WriteFile(const std::string& path, std::string_view content) {
    std::ofstream(path, std::ios::binary).write(content.data(), std::streamsize(content.size()));
}

}  // namespace

// Input: one byte of settings, then the three files separated by the byte 0xFF.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t settings = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> parts;
    for (int k = 0; k < 2; ++k) {
        const std::size_t cut = rest.find('\xff');
        parts.push_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    parts.push_back(rest);

    const std::string& dir = Folder();
    const std::vector<std::string> inputs = {dir + "/data.csv", dir + "/users.csv",
                                             dir + "/items.csv"};
    for (int k = 0; k < 3; ++k) WriteFile(inputs[k], parts[k]);
    static const char* thresholds[] = {"0.5", "0", "-1", "-2", "0.99", "1e-7", "abc", ""};
    static const char* limits[] = {"0", "1", "2", "3", "-1", "2147483647", "x", "0x2"};
    std::vector<std::string> arguments = inputs;
    arguments.push_back(thresholds[settings & 7]);
    arguments.push_back(limits[(settings >> 3) & 7]);
    arguments.push_back(settings & 64 ? "show" : "hide");

    std::string captured;
    orbitrelle::TConsole console(&captured);
    const int status = orbitrelle::Run(arguments, console);
    if (status != 0 && status != 2) __builtin_trap();
    std::error_code ignored;
    std::filesystem::remove(dir + "/data.xml", ignored);
    std::filesystem::remove(dir + "/data.html", ignored);
    return 0;
}
