// A qv7cli.ini that is damaged: whatever parses is taken, everything else
// keeps its default, and nothing crashes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "deviceapi/net_config.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi::test {
namespace {

struct BadFile {
    const char* name;
    std::string text;
    std::string host;
    std::uint32_t tcpPort;
    std::string developer;
};

class BadNetConfig : public WorkDirTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadNetConfig, GivesTheValuesThatParseAndTheDefaults) {
    std::ofstream(kNetConfigFile, std::ios::binary) << GetParam().text;
    const NetConfig config = ReadNetConfig(kNetConfigFile);
    EXPECT_EQ(std::string(config.hostAddress), GetParam().host);
    EXPECT_EQ(config.tcpPort, GetParam().tcpPort);
    EXPECT_EQ(std::string(config.developerId), GetParam().developer);
    EXPECT_EQ(config.udpPort, 7900u);
    // An address that reads as nothing is no fixed server.
    const EnumerationPlan plan = PlanEnumeration(config);
    EXPECT_EQ(plan.fixedServer, !GetParam().host.empty() && GetParam().tcpPort != 0);
}

// Binary bytes on lines of their own and inside a key.
const std::string kBinary("\x00\xff\xfe\x01\n[NET_CONFIG]\nTCP\x00PORT=9\n", 29);

INSTANTIATE_TEST_SUITE_P(
    Files, BadNetConfig,
    ::testing::Values(
        BadFile{"Empty", "", "", 0, "ALL"},
        BadFile{"Garbage",
                "\x01\x02 garbage\n[[[\n=\n===x\n]\n[NET_CONFIG]\nnonsense\nHOSTADDR=127.0.0.1\n"
                "TCPPORT=7901\n",
                "127.0.0.1", 7901, "ALL"},
        BadFile{"NoSections", "HOSTADDR=127.0.0.1\nTCPPORT=7901\n", "", 0, "ALL"},
        BadFile{"VeryLongLines",
                std::string(200000, 'x') + "\n[NET_CONFIG]\nHOSTADDR=" + std::string(100000, '1') +
                    "\nDEVELOPERID=" + std::string(5000, 'D') + "\nTCPPORT=7902\n",
                std::string(255, '1'), 7902, std::string(8, 'D')},
        BadFile{"BinaryBytes", kBinary + "HOSTADDR=127.0.0.1\nTCPPORT=7903\n\x7f\x80\n",
                "127.0.0.1", 7903, "ALL"},
        BadFile{"MissingLastNewline", "[NET_CONFIG]\r\nDEVELOPERID=DEV1\r\nTCPPORT=7904", "", 7904,
                "DEV1"},
        BadFile{"NotNumbers", "[NET_CONFIG]\nHOSTADDR=127.0.0.1\nTCPPORT=port\n", "127.0.0.1", 0,
                "ALL"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace deviceapi::test
