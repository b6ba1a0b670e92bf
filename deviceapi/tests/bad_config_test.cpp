// A qv7cli.ini that is damaged: whatever parses is taken, everything else
// keeps its default, and nothing crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "deviceapi/common/debug_log.h"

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

// What is no regular file, or more than 1 MiB, is not read at all: a FIFO
// would wait for a writer and a link to /dev/zero never ends. The defaults
// come at once, with a trace line.
class UnreadableNetConfig : public WorkDirTest {
protected:
    void ExpectDefaultsAtOnce(const std::string& traceLine) {
        TraceAll();
        const auto start = std::chrono::steady_clock::now();
        const NetConfig config = ReadNetConfig(kNetConfigFile);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_STREQ(config.hostAddress, "");
        EXPECT_EQ(config.tcpPort, 0u);
        EXPECT_NE(TraceLog().find(traceLine), std::string::npos) << TraceLog();
    }
};

TEST_F(UnreadableNetConfig, AFifoIsNotWaitedFor) {
    ASSERT_EQ(::mkfifo(kNetConfigFile, 0600), 0);
    ExpectDefaultsAtOnce("配置文件qv7cli.ini不是普通文件，未读取");
}

TEST_F(UnreadableNetConfig, ALinkToAnEndlessDeviceIsNotRead) {
    std::filesystem::create_symlink("/dev/zero", kNetConfigFile);
    ExpectDefaultsAtOnce("配置文件qv7cli.ini不是普通文件，未读取");
}

TEST_F(UnreadableNetConfig, MoreThanOneMebibyteIsNotRead) {
    const std::string settings = "[NET_CONFIG]\nHOSTADDR=127.0.0.1\nTCPPORT=7901\n";
    std::string text = settings + std::string(kMaxNetConfigBytes - settings.size(), ';');
    std::ofstream(kNetConfigFile, std::ios::binary) << text;
    EXPECT_EQ(ReadNetConfig(kNetConfigFile).tcpPort, 7901u);  // 1 MiB exactly is read
    std::ofstream(kNetConfigFile, std::ios::binary) << text << ';';
    ExpectDefaultsAtOnce("配置文件qv7cli.ini大于1 MiB，未读取");
}

}  // namespace
}  // namespace deviceapi::test
