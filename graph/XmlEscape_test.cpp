/*
 * Checks AppendXmlEscaped against a table of texts, with special characters absent, side by side
 * and at the very end.
 */
#include "graph/XmlEscape.h"

#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

TEST(AppendXmlEscapedTest, EscapesTheFourCharactersAndKeepsEverythingElse) {
    static const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"", ""},
        {"U17", "U17"},
        {"Rock & Roll", "Rock &amp; Roll"},
        {"<\"&\">", "&lt;&quot;&amp;&quot;&gt;"},
        {"&amp;", "&amp;amp;"},  // an entity in a name is text, not markup
        {"it's", "it's"},
        {"caf\xc3\xa9 a\tb", "caf\xc3\xa9 a\tb"},
        {"x>", "x&gt;"},
    };
    for (const auto& c : cases) {
        // The output starts with text of its own to show that the function appends and keeps what
        // was there.
        std::string out = "prefix:";
        AppendXmlEscaped(out, c.text);
        EXPECT_EQ("prefix:" + std::string(c.expected), out) << c.text;
    }
}

}  // namespace
}  // namespace orbitrelle
