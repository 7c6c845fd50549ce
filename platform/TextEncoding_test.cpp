/*
 * Runs both encoding functions over tables of byte strings with the expected outcome beside each.
 * The checker's rows include valid sequences of one to four bytes and several kinds of malformed
 * ones. The converter's output is also passed through the checker, so the two are tested against
 * each other.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

namespace orbitrelle {
namespace {

using std::string_view_literals::operator""sv;

TEST(IsUtf8Test, AcceptsShortestFormsUpTo10FFFFOnly) {
    // The sv suffix counts the literal's own bytes, so the row with \0 is a one-byte text; without
    // it the view would end at the NUL and be empty.
    static const struct {
        std::string_view Text;
        bool Utf8;
    } cases[] = {
        {"", true},
        {"plain \x01\x7f"sv, true},
        {"\0"sv, true},
        {"caf\xC3\xA9", true},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},  // the euro, U+1F600, U+10FFFF
        {"\xEF\xBF\xBE", true},                                    // U+FFFE is still UTF-8
        {"caf\xE9", false},                                        // Latin-1
        {"\xC3", false},                                           // cut short
        {"\xE2\x82", false},
        {"\xC3\x28", false},      // no follow byte
        {"\xA9", false},          // a follow byte alone
        {"\xC0\xAF", false},      // overlong "/"
        {"\xE0\x80\xAF", false},  // overlong again
        {"\xF0\x80\x80\xAF", false},
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
        {"\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Utf8, IsUtf8(c.Text)) << c.Text;
}

TEST(AppendWindows1252AsUtf8Test, MapsEveryByteAndAppends) {
    static const struct {
        std::string_view Text;
        std::string_view Utf8;
    } cases[] = {
        {"", ""},
        {"ASCII \x01\x7f"sv, "ASCII \x01\x7f"sv},
        {"Andr\xE9", "Andr\xC3\xA9"},
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"\x80\x9F", "\xE2\x82\xAC\xC5\xB8"},  // euro sign, Y with diaeresis
        {"\x85\x91\x92", "\xE2\x80\xA6\xE2\x80\x98\xE2\x80\x99"},
        {"\x81\x8D\x8F\x90\x9D",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // undefined
    };
    for (const auto& c : cases) {
        // Starting from "<" shows that the output is appended to and not replaced.
        std::string out = "<";
        AppendWindows1252AsUtf8(out, c.Text);
        EXPECT_EQ("<" + std::string(c.Utf8), out) << c.Text;
        EXPECT_TRUE(IsUtf8(out));
    }
}

}  // namespace
}  // namespace orbitrelle
