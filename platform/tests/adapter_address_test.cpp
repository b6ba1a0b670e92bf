// Which interface's hardware address names this client, from fake interface
// lists as getifaddrs reports them.
#include <gtest/gtest.h>
#include <net/if.h>

#include "platform/adapter_address.h"

namespace platform {
namespace {

// An interface counts as up only with both flags. The second entry of the first case has
// IFF_BROADCAST alone, so it is down.
constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
const std::vector<std::uint8_t> kEth0 = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const std::vector<std::uint8_t> kIfb0 = {0x6a, 0x11, 0x22, 0x33, 0x44, 0x55};
const std::vector<std::uint8_t> kWlan0 = {0x9c, 0xb6, 0xd0, 0x01, 0x02, 0x03};
// The all-zero address that a loopback reports. The cases expect it to be passed over unless
// nothing else is left.
const std::vector<std::uint8_t> kZero(6, 0);

struct AdapterCase {
    const char* name;
    std::vector<AdapterEntry> adapters;
    // The address expected back, or nullopt when the list must yield none.
    std::optional<std::vector<std::uint8_t>> chosen;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const AdapterCase& c, std::ostream* os) {
    *os << c.name;
}

class AdapterChoice : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterChoice, PicksTheRecognisableAdapter) {
    const auto chosen = ChooseAdapterAddress(GetParam().adapters);
    // Presence is asserted first, so the dereference below never runs on an empty optional.
    ASSERT_EQ(chosen.has_value(), GetParam().chosen.has_value());
    if (chosen) {
        EXPECT_EQ(std::vector<std::uint8_t>(chosen->begin(), chosen->end()), *GetParam().chosen);
    }
}

// Up, non-loopback interfaces with six nonzero bytes win in order of interface index: index 3
// beats 4 even though 4 is listed first. With none up, the lowest-index non-loopback entry is
// taken (2 before 3). Zero addresses alone still yield the first entry, and loopback alone or an
// empty list yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, AdapterChoice,
    ::testing::Values(
        AdapterCase{"DownVirtualBeforeTheRealOne",
                    {{1, kUp | IFF_LOOPBACK, kZero}, {2, IFF_BROADCAST, kIfb0}, {3, kUp, kEth0}},
                    kEth0},
        AdapterCase{"InIndexOrderNotListOrder",
                    {{4, kUp, kWlan0}, {1, kUp | IFF_LOOPBACK, kZero}, {3, kUp, kEth0}},
                    kEth0},
        AdapterCase{"ZeroAddressSkipped", {{2, kUp, kZero}, {5, kUp, kWlan0}}, kWlan0},
        AdapterCase{"NotSixBytesSkipped",
                    {{2, kUp, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}}, {3, kUp, kEth0}},
                    kEth0},
        AdapterCase{"NoneUpFallsBackToTheFirstNonLoopback",
                    {{1, IFF_LOOPBACK, kZero}, {3, 0, kEth0}, {2, 0, kIfb0}},
                    kIfb0},
        AdapterCase{"OnlyZeroAddressesFallBackToTheFirst", {{7, kUp, kZero}}, kZero},
        AdapterCase{"LoopbackOnly", {{1, kUp | IFF_LOOPBACK, kZero}}, std::nullopt},
        AdapterCase{"Empty", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
