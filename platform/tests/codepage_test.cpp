#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "platform/tests/utf16_bytes.h"

struct Cp936Case {
    const char* utf8;
    std::size_t cp936Bytes;
};

class Cp936RoundTrip : public testing::TestWithParam<Cp936Case> {};

TEST_P(Cp936RoundTrip, ConvertsBothWaysWithExpectedByteCount) {
    const auto& c = GetParam();
    auto wire = platform::Utf8ToCp936(c.utf8);
    ASSERT_TRUE(wire.has_value()) << c.utf8;
    EXPECT_EQ(wire->size(), c.cp936Bytes) << c.utf8;
    EXPECT_EQ(platform::Cp936Length(c.utf8), c.cp936Bytes);
    auto back = platform::Cp936ToUtf8(*wire);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.utf8);
}

// Texts the programs show or send: Chinese characters take two bytes each.
INSTANTIATE_TEST_SUITE_P(
    ProgramTexts, Cp936RoundTrip,
    testing::Values(Cp936Case{"", 0}, Cp936Case{"00000000", 8}, Cp936Case{"网络锁服务管理", 14},
                    Cp936Case{"连接网络锁", 10}, Cp936Case{"用户名或密码不正确", 18},
                    Cp936Case{"无法找到TamrexIV硬件设备", 24},
                    Cp936Case{"关于 KestrinManager(&A)...", 26}, Cp936Case{"秒/刷新", 7}));

TEST(Codepage, KnownBytesAndFailures) {
    EXPECT_EQ(*platform::Utf8ToCp936("锁"), "\xCB\xF8");
    EXPECT_FALSE(platform::Utf8ToCp936("\xF0\x9F\x98\x80").has_value());  // emoji: not in GBK
    EXPECT_FALSE(platform::Utf8ToCp936("\xC3").has_value());              // broken UTF-8
    EXPECT_FALSE(platform::Cp936ToUtf8("\x81").has_value());              // lone lead byte
}

struct LossyCase {
    const char* cp936;
    const char* utf8;
};

class Cp936Lossy : public testing::TestWithParam<LossyCase> {};

TEST_P(Cp936Lossy, ReplacesWhatDoesNotDecodeAndGoesOn) {
    EXPECT_EQ(platform::Cp936ToUtf8Lossy(GetParam().cp936), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Cp936Lossy,
                         testing::Values(
                             // A lone lead byte at the end.
                             LossyCase{"A\xCB\xF8\x81", "A锁\uFFFD"},
                             // A rejected pair is one mark, and what follows reads as it is.
                             LossyCase{"\xAA\xA1\xB0\xA1\xB0\xA1", "\uFFFD啊啊"},
                             // An ASCII byte after a lead byte is no second half.
                             LossyCase{"\x81\r\n\xB0\xA1", "\uFFFD\r\n啊"},
                             LossyCase{"\xFF\x80", "\uFFFD€"}));

struct Utf16Case {
    std::u16string utf16;
    std::string cp936;
};

class Utf16ToCp936 : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToCp936, ConvertsAsWindowsAnsiCallsDoInBothByteOrders) {
    const Utf16Case& c = GetParam();
    for (auto order : {platform::ByteOrder::kLittleEndian, platform::ByteOrder::kBigEndian}) {
        EXPECT_EQ(platform::Utf16ToCp936Lossy(platform::test::Utf16Bytes(c.utf16, order), order),
                  c.cp936);
    }
}

// Windows' answers: '?' for each 16-bit unit without a code.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf16ToCp936,
    testing::Values(Utf16Case{u"中文xyz", "\xD6\xD0\xCE\xC4xyz"},
                    Utf16Case{u"a\u00E9\u20ACz", "a\xA8\xA6\x80z"},
                    Utf16Case{u"x😀y", "x??y"},  // a surrogate pair is two units
                    Utf16Case{u"\xD800z", "?z"}, Utf16Case{u"z\xDC00", "z?"},
                    Utf16Case{u"z\xD800", "z?"}, Utf16Case{u"a\u00A0", "a?"},
                    Utf16Case{std::u16string(u"a\0b", 3), std::string("a\0b", 3)}));

TEST(Codepage, HalfAUnitAtTheEndIsDropped) {
    EXPECT_EQ(
        platform::Utf16ToCp936Lossy(std::string("A\0B", 3), platform::ByteOrder::kLittleEndian),
        "A");
    EXPECT_EQ(
        platform::Utf16ToCp936Lossy(std::string("\0A\xD8", 3), platform::ByteOrder::kBigEndian),
        "A");
}
