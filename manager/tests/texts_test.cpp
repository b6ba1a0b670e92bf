// Node texts and reading targets back out of them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "manager/core/disconnect_target.h"
#include "manager/core/node_text.h"
#include "resources/manager/string_table.h"

namespace manager::test {
namespace {

// Pins down the string table and the helpers that turn key-service numbers into node texts and
// read targets back out of those texts. The formatting helpers are checked at edge values such as
// time 0, the top of the 32-bit range and ids with the high bit set. The reading helpers are shown
// to be lenient when they recover a target from a node's text, turning bad input into 0 rather
// than an error. ParseAdapterAddress, by contrast, rejects any address that is not well formed.
TEST(StringTable, HoldsEveryTextOnceWithString101AsTheAboutItem) {
    EXPECT_STREQ(LoadString(static_cast<StringId>(101)).source, "关于 KestrinManager(&A)...");
    std::set<std::string> sources;
    // The loop covers every id from 101 through kCtlOtherStatus, so each one in that range must
    // have a non-empty source and no two may share one; an id added past kCtlOtherStatus is not
    // checked unless this bound moves.
    for (int id = 101; id <= static_cast<int>(StringId::kCtlOtherStatus); ++id) {
        const platform::Text text = LoadString(static_cast<StringId>(id));
        EXPECT_NE(std::string(text.source), "") << id;
        EXPECT_TRUE(sources.insert(text.source).second) << "twice: " << text.source;
    }
}

TEST(NodeText, LastConnectTimeIsShownInUtcPlus8) {
    // Time 0 is midnight UTC and shows as 08:00:00, eight hours on. 0xFFFFFFFF lands in 2106, so
    // the value must be taken as unsigned 32-bit and never as signed.
    EXPECT_EQ(LastConnectTimeText(0), "最近连接时间:1970-01-01 08:00:00");
    EXPECT_EQ(LastConnectTimeText(1299346200), "最近连接时间:2011-03-06 01:30:00");
    EXPECT_EQ(LastConnectTimeText(0xFFFFFFFF), "最近连接时间:2106-02-07 14:28:15");
}

TEST(NodeText, NumbersAndAddresses) {
    EXPECT_EQ(ModuleText(12), "Module12");
    EXPECT_EQ(AdapterAddressText({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00-1a-2b-3c-4d-5e");
    EXPECT_EQ(CurrentConnectionsText(1), "当前连接数:1");
    // 0x80000000 prints as -2147483648, so the id is shown as a signed 32-bit number.
    EXPECT_EQ(ProcessIdText(0x80000000u), "-2147483648");
}

struct DecimalCase {
    const char* text;
    std::int32_t value;
};
class ReadDecimalCase : public ::testing::TestWithParam<DecimalCase> {};
TEST_P(ReadDecimalCase, Reads) {
    EXPECT_EQ(ReadDecimal(GetParam().text), GetParam().value);
}
// Leading spaces are skipped and trailing junk ends the number ("  42x" gives 42). Either sign is
// read. A value outside int32 gives 0 rather than being clamped or wrapped.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadDecimalCase,
    ::testing::Values(DecimalCase{"", 0}, DecimalCase{"abc", 0}, DecimalCase{"  42x", 42},
                      DecimalCase{"-5", -5}, DecimalCase{"+7", 7},
                      DecimalCase{"2147483647", 2147483647}, DecimalCase{"-2147483648", INT32_MIN},
                      DecimalCase{"2147483648", 0}, DecimalCase{"99999999999999999999", 0}));

TEST(ReadTarget, ProcessIdsRoundTripThroughTheirText) {
    // This round trip works only because ProcessIdText prints the id signed and ReadDecimal reads
    // it signed. For example, 0xFFFFFFFF prints as -1 and casts back to 0xFFFFFFFF.
    for (std::uint32_t id : {0u, 4321u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(static_cast<std::uint32_t>(ReadDecimal(ProcessIdText(id))), id);
    }
}

TEST(ReadTarget, ModuleNumberFromNodeText) {
    EXPECT_EQ(ModuleNumberFromText("Module3"), 3);
    EXPECT_EQ(ModuleNumberFromText("Module63"), 63);
    EXPECT_EQ(ModuleNumberFromText("Mod"), 0);
    // The number is kept in one byte, so 300 comes back as 44.
    EXPECT_EQ(ModuleNumberFromText("Module300"), 300 & 0xFF);
}

struct AddressCase {
    const char* text;
    std::array<std::uint8_t, 6> address;
};
class AddressFromText : public ::testing::TestWithParam<AddressCase> {};
TEST_P(AddressFromText, Reads) {
    EXPECT_EQ(AdapterAddressFromText(GetParam().text), GetParam().address);
}
// The cases show two characters read at every third position, with either separator and either
// case. A non-hex first character gives 0 ("-c"), a non-hex second character keeps only the high
// nibble ("a-" gives a0), and positions past the end give 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, AddressFromText,
    ::testing::Values(AddressCase{"00-1a-2b-3c-4d-5e", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
                      AddressCase{"FF:EE:DD:CC:BB:AA", {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa}},
                      AddressCase{"a-b-c-d-e-f", {0xa0, 0, 0xd0, 0, 0, 0}},
                      AddressCase{"zz-1g-", {0, 0x10, 0, 0, 0, 0}}, AddressCase{"", {}}));

// These cases need exactly six two-digit hex groups split by '-' or ':'. A missing group, a bad
// digit, a trailing separator or an unseparated run is refused.
TEST(ParseAdapterAddress, AcceptsOnlyWellFormedAddresses) {
    EXPECT_EQ(ParseAdapterAddress("00-1A-2b-3c-4d-5e"),
              (std::array<std::uint8_t, 6>{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
    EXPECT_TRUE(ParseAdapterAddress("00:1a:2b:3c:4d:5e"));
    for (const char* bad :
         {"", "00-1a-2b-3c-4d", "00-1a-2b-3c-4d-5g", "00-1a-2b-3c-4d-5e-", "001a2b3c4d5e00000"}) {
        EXPECT_FALSE(ParseAdapterAddress(bad)) << bad;
    }
}

}  // namespace
}  // namespace manager::test
