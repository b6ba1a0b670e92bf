/*
 * Checks the float helpers against fixed examples. FloatToHexText and HexTextToFloat convert
 * between a float and eight hex digits of its bytes in memory order. FormatFloatGeneral prints in
 * the general style with six significant digits. ParseFloatText accepts a whole text that strtof
 * reads as a float and refuses anything else. A final round trip requires every shown value to
 * parse back, and each NaN to keep its exact bits.
 */
#include "testconsole/core/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace testconsole::test {
namespace {

struct FloatCase {
    float value;
    const char* bytes;  // memory order, least significant first
    const char* shown;
    // PrintTo names each parameterized case by its shown text in gtest's output.
    friend void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.shown; }
};

class FloatConversion : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatConversion, ToBytesAndBack) {
    const FloatCase& c = GetParam();
    // Worked case: 1.0f has the bits 0x3F800000; written least significant byte first, that is 00
    // 00 80 3F, so the text is "0000803F".
    EXPECT_EQ(FloatToHexText(c.value), c.bytes);
    // The comparison is exact, so reading the bytes back must give the identical float, even for
    // 0.1f, which has no exact binary value.
    EXPECT_EQ(HexTextToFloat(c.bytes), c.value);
    EXPECT_EQ(FormatFloatGeneral(HexTextToFloat(c.bytes)), c.shown);
}

// 1073741824 needs ten digits, so six significant digits give the exponent form 1.07374e+09.
INSTANTIATE_TEST_SUITE_P(Examples, FloatConversion,
                         ::testing::Values(FloatCase{1.0f, "0000803F", "1"},
                                           FloatCase{0.5f, "0000003F", "0.5"},
                                           FloatCase{-2.0f, "000000C0", "-2"},
                                           FloatCase{0.1f, "CDCCCC3D", "0.1"},
                                           FloatCase{1073741824.0f, "0000804E", "1.07374e+09"},
                                           FloatCase{0.0f, "00000000", "0"}));

// The switch points follow the %g rule for six digits: 0.0001 stays fixed while 0.00001 does not;
// 123456 fits in six digits, and 1234567 needs seven, so it becomes 1.23457e+06.
TEST(FloatConversion, GeneralFormatSwitchesToExponentOutsideItsRange) {
    EXPECT_EQ(FormatFloatGeneral(0.0001f), "0.0001");
    EXPECT_EQ(FormatFloatGeneral(0.00001f), "1e-05");
    EXPECT_EQ(FormatFloatGeneral(123456.0f), "123456");
    EXPECT_EQ(FormatFloatGeneral(1234567.0f), "1.23457e+06");
}

TEST(FloatConversion, LowerCaseAndUnfilledBytes) {
    // Lowercase hex digits read the same as uppercase ones.
    EXPECT_EQ(HexTextToFloat("0000803f"), 1.0f);
    // Text without a single digit pair leaves every byte zero.
    EXPECT_EQ(HexTextToFloat("ghijklmn"), 0.0f);
}

struct ParseCase {
    const char* text;
    // Expected bits are kept instead of a float so that NaNs, which never compare equal to
    // themselves, and their payloads can still be checked.
    std::optional<std::uint32_t> bits;  // of the float read; nothing when refused
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

std::uint32_t Bits(float value) {
    std::uint32_t bits;
    // memcpy copies the float's object representation into the integer without breaking aliasing
    // rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class FloatParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FloatParsing, ReadsWhatStrtofReadsAsAFloat) {
    const std::optional<float> value = ParseFloatText(GetParam().text);
    // Accepting and refusing must match; the assertion also stops the dereference below when
    // nothing was read.
    ASSERT_EQ(value.has_value(), GetParam().bits.has_value());
    if (value) {
        // On a mismatch, the bits that were read are printed in hex.
        EXPECT_EQ(Bits(*value), *GetParam().bits) << std::hex << Bits(*value);
    }
}

// Surrounding spaces are accepted, and "0x10" is a hexadecimal float, 16, giving 0x41800000.
// Trailing text ("1.5x", "nanx"), doubled signs, a lone sign and an unclosed "nan(" are refused.
// "1e39" and "-3.4028236e38" lie beyond the float range and are refused as overflow. A NaN's
// parenthesized number becomes its payload, so "nan(0x1)" gives 0x7F800001.
INSTANTIATE_TEST_SUITE_P(
    Texts, FloatParsing,
    ::testing::Values(ParseCase{"1", 0x3F800000}, ParseCase{" -2.5e1 ", 0xC1C80000},
                      ParseCase{"+.5", 0x3F000000}, ParseCase{"0x10", 0x41800000},
                      // The largest float as printed, above its exact value: it rounds
                      // down to the float and is no overflow.
                      ParseCase{"3.4028235e38", 0x7F7FFFFF},
                      ParseCase{"-3.40282347e+38", 0xFF7FFFFF},
                      ParseCase{"1e-45", 0x00000001},  // the smallest subnormal
                      ParseCase{"inf", 0x7F800000}, ParseCase{"-Infinity", 0xFF800000},
                      ParseCase{"nan", 0x7FC00000}, ParseCase{"-nan", 0xFFC00000},
                      ParseCase{"nan(0x1)", 0x7F800001}, ParseCase{"-NaN(0x7fffff)", 0xFFFFFFFF},
                      ParseCase{"", std::nullopt}, ParseCase{"abc", std::nullopt},
                      ParseCase{"1.5x", std::nullopt}, ParseCase{"+-1", std::nullopt},
                      ParseCase{"--1", std::nullopt}, ParseCase{"+", std::nullopt},
                      ParseCase{"1e39", std::nullopt}, ParseCase{"-3.4028236e38", std::nullopt},
                      ParseCase{"nan(", std::nullopt}, ParseCase{"nanx", std::nullopt}));

TEST(FloatConversion, EveryFloatShownIsReadBack) {
    // Infinities and NaNs too, with the bits they came from.
    for (const char* bytes : {"0000807F", "000080FF", "0000C07F", "0000C0FF", "0100807F",
                              "FFFFFF7F", "FFFF7F7F", "01000000", "0000803F"}) {
        // Each pattern is in the memory order that HexTextToFloat reads.
        const float value = HexTextToFloat(bytes);
        const std::optional<float> back = ParseFloatText(FormatFloatGeneral(value));
        ASSERT_TRUE(back.has_value()) << bytes << " shown as " << FormatFloatGeneral(value);
        if (std::isnan(value)) {
            // Only NaNs must come back bit for bit; finite values shown with six digits need not,
            // since the largest float prints as 3.40282e+38.
            EXPECT_EQ(FloatToHexText(*back), bytes) << FormatFloatGeneral(value);
        }
    }
    // A NaN without a payload prints as plain "nan", and one with payload 1 prints as "nan(0x1)",
    // which is what lets the loop above recover the bits.
    EXPECT_EQ(FormatFloatGeneral(HexTextToFloat("0000C07F")), "nan");
    EXPECT_EQ(FormatFloatGeneral(HexTextToFloat("0100807F")), "nan(0x1)");
    EXPECT_EQ(FormatFloatGeneral(HexTextToFloat("000080FF")), "-inf");
    EXPECT_EQ(FormatFloatGeneral(HexTextToFloat("FFFF7F7F")), "3.40282e+38");
}

}  // namespace
}  // namespace testconsole::test
