#include "view/layout/NodeSize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace orbitrelle {

namespace {

constexpr double kFontPoints = 10;
constexpr double kUnitsPerEm = 2048;
// DejaVu Sans: the advance widths of ' ' to '~' in font units, its ascent and descent.
constexpr std::array<std::uint16_t, 95> kAsciiAdvance = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr double kDigitAdvance = 1303;
constexpr double kLineUnits = 1901 + 483;
// Room around the label (0.06 x 0.03 inches a side), and the smallest node.
constexpr double kRoomX = 2 * 0.06 * 72;
constexpr double kRoomY = 2 * 0.03 * 72;
constexpr double kLeastWidth = 0.3 * 72;
constexpr double kLeastHeight = 0.25 * 72;

// Scripts set in squares a full em wide: Hangul, the CJK blocks, fullwidth forms.
bool IsWide(std::uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFF60) || c >= 0x20000;
}

double AdvanceUnits(std::uint32_t c) {
    if (c < 0x20 || c == 0x7F) return 0;
    if (c < 0x7F) return kAsciiAdvance[c - 0x20];
    return IsWide(c) ? kUnitsPerEm : kDigitAdvance;
}

}  // namespace

NodeBox NodeSizeFor(std::string_view label) {
    double units = 0;
    for (std::size_t i = 0; i < label.size();) {
        const auto lead = static_cast<unsigned char>(label[i]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length && i + k < label.size(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(label[i + k]) & 0x3Fu);
        }
        units += AdvanceUnits(c);
        i += length;
    }
    // An ellipse through the corners of the label's box is sqrt(2) times as wide and high.
    const double toPoints = kFontPoints / kUnitsPerEm;
    return {.Width = std::max(kLeastWidth, (units * toPoints + kRoomX) * std::sqrt(2.0)),
            .Height = std::max(kLeastHeight, (kLineUnits * toPoints + kRoomY) * std::sqrt(2.0))};
}

}  // namespace orbitrelle
