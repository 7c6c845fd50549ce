#include "view/drawing/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "testing/FolderFiles.h"
#include "view/layout/GraphLayout.h"
#include "view/reading/GraphXmlReader.h"

namespace orbitrelle {
namespace {

using testing_support::ReadBytes;

// The width and height a PNG's header gives.
std::pair<std::uint32_t, std::uint32_t> SizeOf(const std::string& png) {
    const auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k)
            value = value << 8 | static_cast<unsigned char>(png.at(at + k));
        return value;
    };
    return {word(16), word(20)};
}

// A preview asked at most so many pixels a side keeps to it and weighs less than the picture.
TEST(PngWriter, RendersAPngAndASmallerPreview) {
    ViewGraph graph = ReadGraphXml(ReadBytes(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));
    GraphPlacement placement = LayOutGraph(graph);
    placement.Width *= 20;
    placement.Height *= 20;
    for (NodeBox& box : placement.Boxes) {
        box.X *= 20;
        box.Y *= 20;
    }
    const std::string png = RenderPng(graph, placement);
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    const std::string preview = RenderPng(graph, placement, {}, 400);
    EXPECT_EQ(preview.substr(0, 8), "\x89PNG\r\n\x1A\n");
    const auto [width, height] = SizeOf(preview);
    EXPECT_LE(width, 400u);
    EXPECT_LE(height, 400u);
    EXPECT_GT(SizeOf(png).first, 1000u);
    EXPECT_LT(preview.size(), png.size());
}

}  // namespace
}  // namespace orbitrelle
