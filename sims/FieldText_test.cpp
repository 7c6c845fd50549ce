/*
 * Compares the text that AppendNumber and AppendName produce with expected fields, from tables of
 * cases. Number hides the buffer handling, so that a case is just a value, a digit count and a
 * separator.
 */
#include "sims/FieldText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orbitrelle {
namespace {

std::string Number(double value, int digits, char separator) {
    char text[kMaxNumberText];
    // The written text has no terminating zero, so the string is made from the start and the
    // returned end.
    return std::string(text, AppendNumber(text, value, digits, separator));
}

TEST(FieldTextTest, Numbers) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // 1.0 with a comma as separator stays unquoted because its text has no point to replace, and
    // 0.25 with a slash because a slash does not split fields.
    static const struct {
        double Value;
        int Digits;
        char Separator;
        const char* Text;
    } cases[] = {
        {0.1, 0, '.', "0.1"},
        {1.0 / 3.0, 0, '.', "0.3333333333333333"},
        {1.0, 0, '.', "1"},
        {0.0, 0, '.', "0"},
        {-0.5, 0, '.', "-0.5"},
        {1e-5, 0, '.', "1e-05"},
        {0.1 + 0.2, 0, '.', "0.30000000000000004"},
        {-1.0 / 3.0, 17, '.', "-0.33333333333333331"},
        {1.0 / 3.0, 3, '.', "0.333"},
        {0.5, 3, '.', "0.5"},
        {2.0 / 3.0, 1, '.', "0.7"},
        {1.25e-7, 2, '.', "1.2e-07"},
        {0.25, 0, ',', "\"0,25\""},
        {1.0, 0, ',', "1"},
        {-2.5e-7, 0, ',', "\"-2,5e-07\""},
        {1.0 / 3.0, 2, ',', "\"0,33\""},
        {0.25, 0, '/', "0/25"},
        {std::numeric_limits<double>::quiet_NaN(), 0, '.', ""},
        {kInf, 0, '.', ""},
        {-kInf, 5, ',', ""},
        {-std::numeric_limits<double>::max(), 0, ',', "\"-1,7976931348623157e+308\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Text, Number(c.Value, c.Digits, c.Separator))
            << c.Value << " " << c.Digits << " " << c.Separator;
    }
}

TEST(FieldTextTest, NamesWithCommasOrWhiteSpaceAreQuoted) {
    static const struct {
        const char* Name;
        const char* Field;
    } cases[] = {
        {"U1", "U1"},
        {"", ""},
        {"Rock & Roll", "\"Rock & Roll\""},
        {"a,b", "\"a,b\""},
        {"tab\there", "\"tab\there\""},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        // The text in front shows that the name is appended and what stood there is kept. Bytes
        // above 127, as in the accented name, do not count as white space.
        std::string out = "x,";
        AppendName(out, c.Name);
        EXPECT_EQ(std::string("x,") + c.Field, out);
    }
}

}  // namespace
}  // namespace orbitrelle
