#include "testconsole/core/float_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace testconsole::test {
namespace {

struct FloatCase {
    float value;
    const char* bytes;  // memory order, least significant first
    const char* shown;
    friend void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.shown; }
};

class FloatConversion : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatConversion, ToBytesAndBack) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(FloatToHexText(c.value), c.bytes);
    EXPECT_EQ(HexTextToFloat(c.bytes), c.value);
    EXPECT_EQ(FormatFloatGeneral(HexTextToFloat(c.bytes)), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Examples, FloatConversion,
                         ::testing::Values(FloatCase{1.0f, "0000803F", "1"},
                                           FloatCase{0.5f, "0000003F", "0.5"},
                                           FloatCase{-2.0f, "000000C0", "-2"},
                                           FloatCase{0.1f, "CDCCCC3D", "0.1"},
                                           FloatCase{1073741824.0f, "0000804E", "1.07374e+09"},
                                           FloatCase{0.0f, "00000000", "0"}));

TEST(FloatConversion, GeneralFormatSwitchesToExponentOutsideItsRange) {
    EXPECT_EQ(FormatFloatGeneral(0.0001f), "0.0001");
    EXPECT_EQ(FormatFloatGeneral(0.00001f), "1e-05");
    EXPECT_EQ(FormatFloatGeneral(123456.0f), "123456");
    EXPECT_EQ(FormatFloatGeneral(1234567.0f), "1.23457e+06");
}

TEST(FloatConversion, LowerCaseAndUnfilledBytes) {
    EXPECT_EQ(HexTextToFloat("0000803f"), 1.0f);
    // Text without a single digit pair leaves every byte zero.
    EXPECT_EQ(HexTextToFloat("ghijklmn"), 0.0f);
}

TEST(FloatParsing, TakesDecimalNumbersOnly) {
    EXPECT_EQ(ParseFloatText("1"), 1.0f);
    EXPECT_EQ(ParseFloatText(" -2.5e1 "), -25.0f);
    EXPECT_EQ(ParseFloatText("+.5"), 0.5f);
    for (const char* text : {"", "abc", "1.5x", "inf", "nan", "0x10", "1e39", "--1", "+"}) {
        EXPECT_FALSE(ParseFloatText(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace testconsole::test
