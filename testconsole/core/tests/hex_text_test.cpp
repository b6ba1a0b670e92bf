/*
 * Tests HexTextToBytes against its whole destination buffer, the two BytesToHexText overloads, a
 * round trip through all 256 byte values, and the layout of HexDumpText's rows.
 */
#include "testconsole/core/hex_text.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Two 0xEE guards after max show that nothing is written past it, and expected also covers the
// bytes that were only cleared.
TEST_P(HexTextToBytesTest, StoresBytesAndClearsTheRest) {
    const HexCase& c = GetParam();
    std::vector<std::uint8_t> out(c.max + 2, 0xEE);  // guard bytes past max
    EXPECT_EQ(HexTextToBytes(out.data(), c.text, c.max), c.stored);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.max), c.expected);
    EXPECT_EQ(out[c.max], 0xEE);
    EXPECT_EQ(out[c.max + 1], 0xEE);
}

// In "G1\r\n2", G is skipped, '\r' ends the lone 1 as 0x01 and the NUL ends the 2; "0A@never
// closed 0B" stores only 0x0A because the open '@' skips to the end.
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

// With max zero even the clearing is skipped, so the byte keeps 0x5A.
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

// The 512 upper-case digits read back as the same 256 bytes.
TEST(HexText, RoundTripOfEveryByte) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    const std::string text = BytesToHexText(all.data(), all.size());
    std::vector<std::uint8_t> back(256);
    EXPECT_EQ(HexTextToBytes(back.data(), text.c_str(), back.size()), 256u);
    EXPECT_EQ(back, all);
}

struct DumpCase {
    std::size_t count;              // bytes 0x41, 0x42, ... wrapping at 0xFF
    std::vector<std::string> rows;  // the first and the last
    std::size_t rowCount;
};

// Where the bytes as text begin on every row.
constexpr std::size_t kTextColumn = 56;

// kTextColumn is 6 offset characters, 16 slots of 3, the gap and one blank: 6 + 48 + 1 + 1 = 56.
class HexDump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(HexDump, SixteenBytesARowWithOffsetAndText) {
    std::vector<std::uint8_t> bytes(GetParam().count);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0x41 + i);
    const std::string text = HexDumpText(bytes.data(), bytes.size());
    std::vector<std::string> rows;
    // Splits on '\n'. The empty guard makes an empty dump zero rows rather than one empty row, and
    // at passes size only after the last row.
    for (std::size_t at = 0; !text.empty() && at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        rows.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(rows.size(), GetParam().rowCount);
    if (rows.empty())
        return;
    EXPECT_EQ(rows.front(), GetParam().rows.front());
    EXPECT_EQ(rows.back(), GetParam().rows.back());
}

// A one-byte row begins "0000  41", 8 characters; the 48 after it are the byte's blank, 7 padded
// slots, the gap, 8 padded slots and the blank before the text.
const std::string kPastTheByte(kTextColumn - 8, ' ');  // from after the first byte's digits

// For 512 bytes the last row is at 0x1F0 = 496, and its first byte is 0x41 + 496 wrapped: 561 -
// 512 = 49 = 0x31. 512 / 16 gives 32 rows.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HexDump,
    ::testing::Values(
        DumpCase{0, {""}, 0}, DumpCase{1, {"0000  41" + kPastTheByte + "A"}, 1},
        DumpCase{17,
                 {"0000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP",
                  "0010  51" + kPastTheByte + "Q"},
                 2},
        DumpCase{512,
                 {"0000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP",
                  "01F0  31 32 33 34 35 36 37 38  39 3A 3B 3C 3D 3E 3F 40  123456789:;<=>?@"},
                 32}));

// 0x20 and 0x7E, the ends of the printable range, show as themselves; 0x00, 0x1F, 0x7F, 0x80 and
// 0xFF become '.'. Seven bytes make one row, so the text starts at column 56.
TEST(HexDump, OnlyPrintableAsciiShowsAsText) {
    const std::uint8_t bytes[] = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF};
    const std::string text = HexDumpText(bytes, sizeof bytes);
    EXPECT_EQ(text.substr(kTextColumn), ".. ~...");
}

}  // namespace
}  // namespace testconsole::test
