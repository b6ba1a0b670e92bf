#include <gtest/gtest.h>

#include <cstring>

#include "platform/text_format.h"

namespace platform::test {
namespace {

constexpr Text kCount = NETKEY_TEXT("demo", "当前连接数:%i");
constexpr Text kReason = NETKEY_TEXT("demo", "没有网络锁服务应答：%s 端口 %u（UDP）");
constexpr Text kPercent = NETKEY_TEXT("demo", "%u%% done");

// Stands in for a loaded translation: a good one, one that asks for a text
// where the source gives a number, and one that drops a value.
std::string Translate(const Text& text) {
    if (std::strcmp(text.source, kCount.source) == 0)
        return "Connections: %i";
    if (std::strcmp(text.source, kReason.source) == 0)
        return "No answer from %s on port %s";
    if (std::strcmp(text.source, kPercent.source) == 0)
        return "%u%% fertig";
    return text.source;
}

TEST(FormatText, UsesATranslationOnlyWithTheSourcesConversions) {
    EXPECT_EQ(FormatText(kCount, -5), "当前连接数:-5");
    InstallTextTranslator(Translate);
    EXPECT_EQ(FormatText(kCount, 42), "Connections: 42");
    EXPECT_EQ(FormatText(kReason, "127.0.0.1", 3152u),
              "没有网络锁服务应答：127.0.0.1 端口 3152（UDP）");
    EXPECT_EQ(FormatText(kPercent, 7u), "7% fertig");  // "%%" is text, not a conversion
    InstallTextTranslator(nullptr);
}

}  // namespace
}  // namespace platform::test
