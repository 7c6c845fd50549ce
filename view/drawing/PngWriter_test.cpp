#include "view/drawing/PngWriter.h"

#include <gtest/gtest.h>

#include "testing/FolderFiles.h"
#include "view/layout/GraphLayout.h"
#include "view/reading/GraphXmlReader.h"

namespace orbitrelle {
namespace {

using testing_support::ReadBytes;

TEST(PngWriter, RendersAPng) {
    ViewGraph graph = ReadGraphXml(ReadBytes(ORBITRELLE_VIEW_FIXTURES "/sample.xml"));
    const std::string png = RenderPng(graph, LayOutGraph(graph));
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
}

}  // namespace
}  // namespace orbitrelle
