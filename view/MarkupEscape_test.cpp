/*
 * Runs the escaper over a table of texts and expected results, each appended after a character
 * already in the string.
 */
#include "view/MarkupEscape.h"

#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

TEST(MarkupEscape, EscapesMarkupAndReplacesControlsXmlCannotHold) {
    // The last text states its length of 3, since a plain literal would end at its NUL; 7 bytes
    // come out.
    static const struct {
        std::string_view Text;
        std::string_view Escaped;
    } cases[] = {
        {"plain \xC3\xA9", "plain \xC3\xA9"},
        {"Tom & \"Jerry\" <TJ>", "Tom &amp; &quot;Jerry&quot; &lt;TJ&gt;"},
        {"it's", "it&#39;s"},
        {"&amp;", "&amp;amp;"},
        {"a\tb\nc\rd", "a\tb\nc\rd"},
        {std::string_view("\x01x\0", 3), "\xEF\xBF\xBDx\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out = "<";  // appends, keeping what is there
        AppendMarkupEscaped(out, c.Text);
        EXPECT_EQ(std::string_view(out).substr(1), c.Escaped) << c.Text;
        EXPECT_EQ(out[0], '<');
    }
}

}  // namespace
}  // namespace orbitrelle
