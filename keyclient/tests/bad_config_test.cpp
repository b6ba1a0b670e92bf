// A clicfg.ini that is damaged: whatever parses is taken, everything else
// keeps its default, and nothing crashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "keyclient/client_option.h"
#include "keyclient/session.h"
#include "keyclient/tests/fake_service.h"

namespace keyclient::test {
namespace {

struct BadFile {
    const char* name;
    std::string text;
    std::uint32_t timeOut;
    std::uint32_t tcpPort;
    std::string searchList;
};

class BadClientConfig : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadClientConfig, GivesTheValuesThatParseAndTheDefaults) {
    TempDir dir;
    dir.Write("clicfg.ini", GetParam().text);
    CClientOption option({dir.Path()});
    option.Load("clicfg.ini");
    EXPECT_EQ(option.TimeOut, GetParam().timeOut);
    EXPECT_EQ(option.TcpPort, GetParam().tcpPort);
    EXPECT_EQ(std::string(option.SearchList), GetParam().searchList);
    // Untouched by every case: the defaults.
    EXPECT_EQ(option.UdpPort, kDefaultPort);
    EXPECT_EQ(option.bUsedTCP, 1u);
    EXPECT_EQ(option.bUsedUDP, 0u);
    EXPECT_EQ(std::string(option.TransportKey), kDefaultTransportKey);
}

// Binary bytes on lines of their own and inside a key.
const std::string kBinary("\x00\xff\xfe\x01\n[Common]\nTime\x00Out=9\n", 25);

INSTANTIATE_TEST_SUITE_P(
    Files, BadClientConfig,
    ::testing::Values(
        BadFile{"Empty", "", 2, kDefaultPort, "127.0.0.1"},
        BadFile{"Garbage",
                "\x01\x02 garbage\n[[[\n=\n===x\n]\n[Common]\nnonsense line\nTimeOut=5\n"
                "[TCPUDP]\nTcpPort=4000\n",
                5, 4000, "127.0.0.1"},
        BadFile{"NoSections", "TimeOut=5\nTcpPort=4000\nSearchList=10.0.0.1\n", 2, kDefaultPort,
                "127.0.0.1"},
        BadFile{"VeryLongLines",
                std::string(200000, 'x') + "\n[Common]\nTimeOut=3\n[TCPUDP]\nSearchList=" +
                    std::string(100000, 'h') + "\nTcpPort=4001\n",
                3, 4001, std::string(255, 'h')},
        BadFile{"BinaryBytes", kBinary + "TimeOut=4\n[TCPUDP]\nTcpPort=4002\n\x7f\x80\n", 4, 4002,
                "127.0.0.1"},
        BadFile{"MissingLastNewline", "[TCPUDP]\r\nSearchList=host1,host2\r\nTcpPort=4003", 2, 4003,
                "host1,host2"},
        BadFile{"NumbersWithTrailingText", "[Common]\nTimeOut=7 seconds\n[TCPUDP]\nTcpPort=4004x\n",
                7, 4004, "127.0.0.1"},
        BadFile{"NotNumbers", "[Common]\nTimeOut=soon\n[TCPUDP]\nTcpPort=\n", 0, kDefaultPort,
                "127.0.0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigFile, NamedWhileTheCurrentDirectoryIsGoneDoesNotThrow) {
    char before[PATH_MAX];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    TempDir gone;
    ASSERT_EQ(::chdir(gone.Path().c_str()), 0);
    ASSERT_EQ(::rmdir(gone.Path().c_str()), 0);
    SessionSetup setup;
    setup.configFolders = {before};
    Session client(std::move(setup));
    EXPECT_NO_THROW(client.UseConfigFile("site.ini"));
    ASSERT_EQ(::chdir(before), 0);
}

}  // namespace
}  // namespace keyclient::test
