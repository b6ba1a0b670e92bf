// The management replies' data read into records, from literal bytes: whole,
// cut short and longer than a record.
#include <gtest/gtest.h>

#include <vector>

#include "keyclient/keyclient.h"
#include "keyclient/records.h"

namespace keyclient::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One module-data case: raw reply bytes and the three fields DecodeModuleData should yield. `name`
// becomes the instantiated test's suffix.
struct ModuleCase {
    const char* name;
    Bytes data;
    std::uint8_t openMode;
    std::uint32_t current;
    std::uint32_t max;
};

class ModuleData : public ::testing::TestWithParam<ModuleCase> {};

// The cases imply this layout: byte 0 is the open mode, bytes 1–4 the current count and bytes 5–8
// the maximum, both little-endian. Missing bytes read as zero and bytes past 9 are ignored.
TEST_P(ModuleData, Reads) {
    const ModuleRecord r = DecodeModuleData(GetParam().data);
    EXPECT_EQ(r.openMode, GetParam().openMode);
    EXPECT_EQ(r.currentConnections, GetParam().current);
    EXPECT_EQ(r.maxConnections, GetParam().max);
}

// In CutInsideTheMaximum only 0x10 and 0x01 of the maximum arrive, so it reads 0x0110. A partial
// word keeps the bytes it got, low byte first, with the rest zero.
INSTANTIATE_TEST_SUITE_P(
    Replies, ModuleData,
    ::testing::Values(
        ModuleCase{"Whole", {0x01, 0x03, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00}, 1, 3, 16},
        ModuleCase{"LittleEndianCounts",
                   {0x00, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF},
                   0,
                   0x12345678,
                   0xFFFFFFFF},
        ModuleCase{"OpenModeByteAsItCame", {0x7F, 0x01, 0, 0, 0, 0x02, 0, 0, 0}, 0x7F, 1, 2},
        ModuleCase{"LongerThanARecord", {0x01, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0xEE, 0xEE}, 1, 2, 5},
        ModuleCase{"CutInsideTheMaximum", {0x01, 0x03, 0x00, 0x00, 0x00, 0x10, 0x01}, 1, 3, 0x0110},
        ModuleCase{"OnlyTheOpenMode", {0x01}, 1, 0, 0}, ModuleCase{"Nothing", {}, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The connection record layout these cases imply: bytes 0–5 the adapter address, 6–9 the last
// connect time, 10–13 the process count (both little-endian), and byte 14 the use state.
struct ConnectionCase {
    const char* name;
    Bytes data;
    platform::HardwareAddress address;
    std::uint32_t time;
    std::uint32_t processes;
    std::uint8_t useState;
};

class ConnectionData : public ::testing::TestWithParam<ConnectionCase> {};

TEST_P(ConnectionData, Reads) {
    const ConnectionRecord r = DecodeConnectionData(GetParam().data);
    EXPECT_EQ(r.adapterAddress, GetParam().address);
    EXPECT_EQ(r.lastConnectTime, GetParam().time);
    EXPECT_EQ(r.processCount, GetParam().processes);
    EXPECT_EQ(r.useState, GetParam().useState);
}

// In Whole, bytes 18 72 72 4D read as 0x4D727218 and 03 00 00 00 as 3. In CutInsideTheAddress, two
// bytes fill the front of the address and the other four stay zero.
INSTANTIATE_TEST_SUITE_P(
    Replies, ConnectionData,
    ::testing::Values(
        ConnectionCase{"Whole",
                       {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x18, 0x72, 0x72, 0x4d, 0x03, 0x00,
                        0x00, 0x00, 0x01},
                       {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e},
                       0x4D727218,
                       3,
                       1},
        ConnectionCase{"LongerThanARecord",
                       {1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0, 0x02, 0xAA},
                       {1, 2, 3, 4, 5, 6},
                       0xFFFFFFFF,
                       300,
                       2},
        ConnectionCase{
            "CutInsideTheTime", {1, 2, 3, 4, 5, 6, 0x34, 0x12}, {1, 2, 3, 4, 5, 6}, 0x1234, 0, 0},
        ConnectionCase{"CutBeforeTheUseState",
                       {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0x08, 0, 0, 0},
                       {1, 2, 3, 4, 5, 6},
                       0,
                       8,
                       0},
        ConnectionCase{"CutInsideTheAddress", {0xAB, 0xCD}, {0xAB, 0xCD, 0, 0, 0, 0}, 0, 0, 0},
        ConnectionCase{"Nothing", {}, {}, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// At most four bytes are read, low byte first: the fifth byte 0x99 is ignored, and two bytes FF 01
// give 0x01FF.
TEST(ProcessData, ReadsTheLittleEndianIdAsFarAsItCame) {
    EXPECT_EQ(DecodeProcessData(Bytes{0xD2, 0x04, 0x00, 0x00}), 1234u);
    EXPECT_EQ(DecodeProcessData(Bytes{0x00, 0x00, 0x00, 0x80, 0x99}), 0x80000000u);
    EXPECT_EQ(DecodeProcessData(Bytes{0xFF, 0x01}), 0x01FFu);
    EXPECT_EQ(DecodeProcessData(Bytes{}), 0u);
}

// Only the two named statuses are recognised. Zero, KS_ERR_EXCHANGE and 0xF000001D, the neighbour
// of the deleted status, each answer false to both questions.
TEST(DeleteOutcome, NamesTheTwoStatusesWithAMeaning) {
    EXPECT_TRUE(DeleteOutcome{0xF000001C}.Deleted());
    EXPECT_TRUE(DeleteOutcome{0xF0000023}.BadLogin());
    for (std::uint32_t other : {0u, KS_ERR_EXCHANGE, 0xF000001Du}) {
        EXPECT_FALSE(DeleteOutcome{other}.Deleted()) << other;
        EXPECT_FALSE(DeleteOutcome{other}.BadLogin()) << other;
    }
}

}  // namespace
}  // namespace keyclient::test
