/*
 * Runs the text and number conversions over tables of accepted and refused input, plus one random
 * round trip for doubles. Most checks start the output variable at a marker value, so they can
 * tell a result that was written from one left alone. The last test changes LC_ALL for the whole
 * process while it runs and puts it back before checking anything.
 */
#include "platform/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/Exceptions.h"
#include "platform/Locale.h"

namespace orbitrelle {
namespace {

TEST(ConversionsTest, ReadsTheNumberSyntax) {
    static const struct {
        const char* text;
        double value;
    } good[] = {
        {"0.5", 0.5},   {"  0.5  ", 0.5},
        {"5e-1", 0.5},  {"+2", 2},
        {"-3e2", -300}, {".", 0},
        {"-.", -0.0},   {"1e", 1},
        {"1E+", 1},     {"2.e1", 20},
        {".25", 0.25},  {"7.", 7},
        {".e5", 0},     {"1e-400", 0},
        {"00012", 12},  {"1.7976931348623157e308", 1.7976931348623157e308},
        {"0.1", 0.1},  // correctly rounded: the nearest double, not a near one
    };
    for (const auto& c : good) {
        double value = 99;
        EXPECT_TRUE(TryStrToFloat(c.text, '.', value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // Needed because -0.0 == 0.0 holds: without it, "-." could lose its sign and still pass.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
    // "1e400" is well formed but beyond a double's range, so it is refused, while "1e-400" above
    // reads as zero.
    for (const char* text : {"",     " ",    "abc",   "e5",     "1 .5", "1. 5",  "+",    "-",
                             "--1",  "+-1",  "1e400", "-1e400", "nan",  "inf",   "0x10", "1,5",
                             "1.5.", "1e5e", "1e+-5", "\t1",    "1\t",  "1_000", "1e5 x"}) {
        double value = 99;
        EXPECT_FALSE(TryStrToFloat(text, '.', value)) << text;
        // A refused text must leave the caller's value as it was.
        EXPECT_EQ(value, 99) << text;
    }
}

// The options' syntax: what the matrices' integers also take (signs, spaces, hexadecimal) is
// refused, as is anything beyond 2147483647.
TEST(ConversionsTest, DecimalToIntTakesPlainDigitsOnly) {
    static const struct {
        const char* Text;
        bool Read;
        int Value;
    } cases[] = {
        {"5", true, 5},    {"0010", true, 10},       {"2147483647", true, 2147483647},
        {"0", true, 0},    {"2147483648", false, 0}, {"0x10", false, 0},
        {"$10", false, 0}, {" 5", false, 0},         {"5 ", false, 0},
        {"+5", false, 0},  {"-5", false, 0},         {"", false, 0},
        {"1e3", false, 0}, {"5.0", false, 0},        {"\xD9\xA5", false, 0},
    };
    for (const auto& c : cases) {
        // -1 can never be a converted value, since this syntax takes no sign, so finding it
        // afterwards shows that nothing was stored.
        int value = -1;
        EXPECT_EQ(c.Read, TryDecimalToInt(c.Text, value)) << c.Text;
        EXPECT_EQ(c.Read ? c.Value : -1, value) << c.Text;
    }
}

TEST(ConversionsTest, ByteSizeTextSaysMegabytesUnderAGigabyte) {
    EXPECT_EQ("19.8 MB", ByteSizeText(19800000));
    EXPECT_EQ("0.0 MB", ByteSizeText(0));
    // Still under the limit of 1000000000 bytes, so it is divided by 1e6 and gives 999.9; the next
    // size is exactly at the limit and switches to GB.
    EXPECT_EQ("999.9 MB", ByteSizeText(999900000));
    EXPECT_EQ("1.0 GB", ByteSizeText(1000000000));
    EXPECT_EQ("12.3 GB", ByteSizeText(12300000000));
}

TEST(ConversionsTest, UsesTheGivenDecimalSeparator) {
    double value = 0;
    EXPECT_TRUE(TryStrToFloat("0,5", ',', value));
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(TryStrToFloat("0.5", ',', value));
    EXPECT_TRUE(TryStrToFloat(",", ',', value));
    EXPECT_EQ(value, 0);
}

TEST(ConversionsTest, RoundTripsEveryDouble) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int k = 0; k < 20000; ++k) {
        // Random bits rather than random numbers spread the values over the whole range of signs
        // and exponents, from subnormal to very large.
        const std::uint64_t bits = random();
        double original = 0;
        std::memcpy(&original, &bits, sizeof original);
        // Infinities and NaNs have no spelling in the number syntax, so they cannot make the round
        // trip.
        if (!std::isfinite(original)) continue;
        char text[64];
        // Seventeen significant digits are enough to identify a double, so a correctly rounded
        // reader must return exactly the original.
        std::snprintf(text, sizeof text, "%.17g", original);
        double back = 0;
        ASSERT_TRUE(TryStrToFloat(text, '.', back)) << text;
        ASSERT_EQ(back, original) << text;
    }
}

TEST(ConversionsTest, StrToFloatRaisesAConversionErrorNamingTheText) {
    try {
        StrToFloat("abc");
        // Reached only when StrToFloat returns without throwing.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
}

TEST(ConversionsTest, ReadsThirtyTwoBitIntegers) {
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int, and
    // negating it would give a wider type that braces refuse to narrow.
    static const struct {
        const char* text;
        int value;
    } good[] = {{"3", 3},
                {"-1", -1},
                {"  +7", 7},
                {"$10", 16},
                {"0x1f", 31},
                {"0XFF", 255},
                {"-$10", -16},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1},
                {"$7FFFFFFF", 2147483647},
                {"007", 7}};
    for (const auto& c : good) {
        int value = 99;
        EXPECT_TRUE(TryStrToInt(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // "$80000000" is 2^31 and does not wrap round to a negative number. "3 " fails because only
    // leading spaces are skipped here, unlike in TryStrToFloat. The twenty nines are refused as
    // soon as the running magnitude passes 2^31, long before 64 bits could overflow.
    for (const char* text : {"", " ", "3.5", "2147483648", "-2147483649", "$80000000", "0x", "$",
                             "3 ", "1e3", "abc", "99999999999999999999", "+-1", "0x-1"}) {
        int value = 99;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
    }
    EXPECT_THROW(StrToInt("3.5"), EConvertError);
}

TEST(ConversionsTest, FormatsTwoDecimalsHalfAwayFromZero) {
    // 9.999 is held as the digits 0999 with a third decimal of 9; the carry turns the nines to
    // zeros and the leading 0 to 1, giving 10.00. The sign is set aside first, so -0.125 rounds
    // away from zero to -0.13.
    static const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.9, "0.90"},        {-0.25, "-0.25"}, {0.125, "0.13"},
        {2.675, "2.68"},      {-1, "-1.00"},    {0.5, "0.50"},
        {0.994, "0.99"},      {0.995, "1.00"},  {9.999, "10.00"},
        {-0.125, "-0.13"},    {0, "0.00"},      {1e22, "10000000000000000000000.00"},
        {1e-7, "0.00"},       {0.005, "0.01"},  {123.456, "123.46"},
        {-99.995, "-100.00"},
    };
    for (const auto& c : cases) {
        std::string text;
        AppendFixed2(text, c.value, '.');
        EXPECT_EQ(text, c.text) << c.value;
    }
    // Text already in the string must stay in front of the number.
    std::string text = "x=";
    AppendFixed2(text, 0.5, ',');
    EXPECT_EQ(text, "x=0,50");
}

TEST(LocaleTest, ReadsTheSeparatorOfTheUsersLocale) {
    const char* old = std::getenv("LC_ALL");
    // Copied before the first setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const char german = LocaleDecimalSeparator();
    setenv("LC_ALL", "C", 1);
    const char plain = LocaleDecimalSeparator();
    // A variable that was not set is removed again rather than left empty. This comes before the
    // checks because GTEST_SKIP leaves the test early.
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(plain, '.');
    if (german == '.') GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(german, ',');
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 0.5);
    EXPECT_STREQ(printed, "0.5");  // the process's own locale is untouched
}

}  // namespace
}  // namespace orbitrelle
