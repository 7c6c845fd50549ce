#include "platform/MarkupEscape.h"

#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

using std::string_view_literals::operator""sv;

TEST(MarkupEscapeTest, EscapesMarkupAndMendsWhatXmlCannotHold) {
    static const struct {
        std::string_view Text;
        std::string_view Viewer;    // the default escaping
        std::string_view GraphXml;  // kGraphXmlEscaping
    } cases[] = {
        {"", "", ""},
        {"U17", "U17", "U17"},
        {"plain \xC3\xA9 \xE2\x82\xAC", "plain \xC3\xA9 \xE2\x82\xAC",
         "plain \xC3\xA9 \xE2\x82\xAC"},
        {"Tom & \"Jerry\" <TJ>", "Tom &amp; &quot;Jerry&quot; &lt;TJ&gt;",
         "Tom &amp; &quot;Jerry&quot; &lt;TJ&gt;"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},  // an entity in a name is text, not markup
        {"it's", "it&#39;s", "it's"},
        {"a\tb\nc\rd", "a\tb\nc\rd",
         "a\tb\xEF\xBF\xBD"
         "c\xEF\xBF\xBD"
         "d"},
        {"\x01x\0\x1F\x7F"sv, "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\x7F",
         "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\x7F"},
        {"\xC2\x85 \xC2\x9F", "\xC2\x85 \xC2\x9F", "\xC2\x85 \xC2\x9F"},  // C1 controls are allowed
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD\xEF\xBE\xBF",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBE\xBF",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBE\xBF"},
        {"\xEF\xBF", "\xC3\xAF\xC2\xBF", "\xC3\xAF\xC2\xBF"},  // not UTF-8: two Windows-1252 bytes
        // Text that is not UTF-8 is Windows-1252 as a whole, its controls mended as ever.
        {"Andr\xE9 & \x80\x01'", "Andr\xC3\xA9 &amp; \xE2\x82\xAC\xEF\xBF\xBD&#39;",
         "Andr\xC3\xA9 &amp; \xE2\x82\xAC\xEF\xBF\xBD'"},
        {"\xC3\xA9\xE9", "\xC3\x83\xC2\xA9\xC3\xA9", "\xC3\x83\xC2\xA9\xC3\xA9"},
    };
    for (const auto& c : cases) {
        std::string viewer = "<";  // appends, keeping what is there
        AppendMarkupEscaped(viewer, c.Text);
        EXPECT_EQ("<" + std::string(c.Viewer), viewer) << c.Text;
        std::string graphXml = "<";
        AppendMarkupEscaped(graphXml, c.Text, kGraphXmlEscaping);
        EXPECT_EQ("<" + std::string(c.GraphXml), graphXml) << c.Text;
    }
}

}  // namespace
}  // namespace orbitrelle
