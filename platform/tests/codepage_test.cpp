#include "platform/codepage.h"

#include <gtest/gtest.h>

struct Cp936Case {
    const char* utf8;
    std::size_t cp936_bytes;
};

class Cp936RoundTrip : public testing::TestWithParam<Cp936Case> {};

TEST_P(Cp936RoundTrip, ConvertsBothWaysWithExpectedByteCount) {
    const auto& c = GetParam();
    auto wire = platform::Utf8ToCp936(c.utf8);
    ASSERT_TRUE(wire.has_value()) << c.utf8;
    EXPECT_EQ(wire->size(), c.cp936_bytes) << c.utf8;
    EXPECT_EQ(platform::Cp936Length(c.utf8), c.cp936_bytes);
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
    EXPECT_EQ(platform::Cp936ToUtf8Lossy("A\xCB\xF8\x81"), "A锁\xEF\xBF\xBD");
}
