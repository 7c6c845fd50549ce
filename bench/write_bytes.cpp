// The least any tool must do to hand over similarity files: write their bytes, all or nothing,
// through the platform's file writing. Reads the given files into memory first, then writes
// each one's bytes anew as OUT.copy beside it and prints the seconds the writing took (the
// reading not counted), for comparison with a program that computes the same bytes.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/TByteBuffer.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "write_bytes file...\n");
        return 1;
    }
    try {
        std::vector<orbitrelle::TByteBuffer> contents;
        for (int k = 1; k < argc; ++k) contents.push_back(orbitrelle::ReadWholeFile(argv[k]));
        const auto start = std::chrono::steady_clock::now();
        for (int k = 1; k < argc; ++k) {
            orbitrelle::TFileWriter writer(std::string(argv[k]) + ".copy");
            writer.Write(contents[static_cast<std::size_t>(k - 1)].View());
            writer.Commit();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.2f\n", took.count());
    } catch (const orbitrelle::Exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
        return 2;
    }
    return 0;
}
