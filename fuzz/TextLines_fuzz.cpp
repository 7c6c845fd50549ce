// Splitting bytes into lines, held against the plain version; saving's text read again gives
// the same lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/PlainReaders.h"
#include "platform/TStringList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    orbitrelle::TStringList lines;
    lines.SetText(bytes);
    const std::vector<std::string> expected = orbitrelle::plain::Lines(bytes);
    // The counts are compared first, so that indexing expected below stays within its bounds.
    if (lines.Count() != static_cast<int>(expected.size())) __builtin_trap();
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) {
        if (lines[i] != expected[static_cast<std::size_t>(i)]) __builtin_trap();
        // Each line gets a CR LF, the last one too, so "a\nb" must be saved as "a\r\nb\r\n".
        text.append(lines[i]).append("\r\n");
    }
    if (lines.Text() != text) __builtin_trap();

    // The round trip is held to the lines and not to the input bytes, because saving replaces
    // every kind of line break with CR LF.
    orbitrelle::TStringList again;
    again.SetText(lines.Text());
    if (again.Count() != lines.Count()) __builtin_trap();
    for (int i = 0; i < lines.Count(); ++i)
        if (again[i] != lines[i]) __builtin_trap();
    return 0;
}
