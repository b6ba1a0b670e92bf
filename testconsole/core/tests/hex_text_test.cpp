#include "testconsole/core/hex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testconsole::test {
namespace {

struct HexCase {
    const char* text;
    std::size_t max;
    std::vector<std::uint8_t> expected;  // all `max` bytes of the destination
    std::size_t stored;
};

class HexTextToBytesTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTextToBytesTest, StoresBytesAndClearsTheRest) {
    const HexCase& c = GetParam();
    std::vector<std::uint8_t> out(c.max + 2, 0xEE);  // guard bytes past max
    EXPECT_EQ(HexTextToBytes(out.data(), c.text, c.max), c.stored);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.max), c.expected);
    EXPECT_EQ(out[c.max], 0xEE);
    EXPECT_EQ(out[c.max + 1], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Cases, HexTextToBytesTest,
                         ::testing::Values(HexCase{"01AB", 2, {0x01, 0xAB}, 2},
                                           HexCase{"1 2", 2, {0x01, 0x02}, 2},
                                           HexCase{"ABC", 2, {0xAB, 0x0C}, 2},
                                           HexCase{"abcdef", 3, {0xAB, 0xCD, 0xEF}, 3},
                                           HexCase{"$Hi$", 2, {0x48, 0x69}, 2},
                                           HexCase{"0A@word@0B", 5, {0x0A, 0x0B, 0, 0, 0}, 2},
                                           HexCase{"$a@b$", 3, {'a', '@', 'b'}, 3},
                                           HexCase{"01 02", 3, {0x01, 0x02, 0x00}, 2},
                                           HexCase{"0A@never closed 0B", 4, {0x0A, 0, 0, 0}, 1},
                                           HexCase{"$abc", 4, {'a', 'b', 'c', 0}, 3},
                                           HexCase{"G1\r\n2", 2, {0x01, 0x02}, 2},
                                           HexCase{"112233", 2, {0x11, 0x22}, 2},  // stops at max
                                           HexCase{"", 1, {0x00}, 0}));

TEST(HexTextToBytes, ZeroMaxWritesNothing) {
    std::uint8_t byte = 0x5A;
    EXPECT_EQ(HexTextToBytes(&byte, "01", 0), 0u);
    EXPECT_EQ(byte, 0x5A);
}

TEST(BytesToHexText, UpperCaseWithAndWithoutSeparator) {
    const std::uint8_t bytes[] = {0x01, 0xAB, 0xF0};
    EXPECT_EQ(BytesToHexText(bytes, 3), "01ABF0");
    char text[10] = {};
    BytesToHexText(text, bytes, 3, ' ');
    EXPECT_STREQ(text, "01 AB F0 ");
    EXPECT_EQ(BytesToHexText(bytes, 0), "");
}

TEST(HexText, RoundTripOfEveryByte) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    const std::string text = BytesToHexText(all.data(), all.size());
    std::vector<std::uint8_t> back(256);
    EXPECT_EQ(HexTextToBytes(back.data(), text.c_str(), back.size()), 256u);
    EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace testconsole::test
