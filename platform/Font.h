#pragma once

#include <cstdint>
#include <string>

namespace orbitrelle {

// A text font as the toolkit compares them.
struct TFont {
    std::string Name;
    int Size = 0;    // points
    int Height = 0;  // pixels
    std::uint32_t Colour = 0;
    int Pitch = 0;
    int Charset = 0;
    unsigned Style = 0;  // bold, italic, ... as bits
};

}  // namespace orbitrelle
