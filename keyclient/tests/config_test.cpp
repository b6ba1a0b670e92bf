// Choosing, resolving and reading the client configuration file.
#include <gtest/gtest.h>

#include <string>

#include "keyclient/client_option.h"
#include "keyclient/tests/fake_service.h"

namespace keyclient::test {
namespace {

using test::TempDir;

TEST(ClientOption, NoFileGivesTheFileDefaults) {
    TempDir dir;
    CClientOption option(dir.Path());
    option.Load(nullptr);
    EXPECT_EQ(option.TcpPort, 3152u);
    EXPECT_EQ(option.UdpPort, 3152u);
    EXPECT_EQ(option.TimeOut, 2u);
    EXPECT_EQ(option.bUsedTCP, 1u);
    EXPECT_EQ(option.bUsedUDP, 0u);
    EXPECT_EQ(option.SearchFlag, 1u);
    EXPECT_STREQ(option.SearchList, "127.0.0.1");
    EXPECT_STREQ(option.TransportKey, "QBWillowIXCrownfez");
    EXPECT_EQ(std::string(option.config.path), dir.Path() + "/clicfg.ini");
}

TEST(ClientOption, ReadsEveryValue) {
    TempDir dir;
    dir.Write("clicfg.ini",
              "[Common]\nTimeOut=7\nSearchFlag=0\nTransportKey=SiteKey\n"
              "[TCPUDP]\nbUsedTCP=0\nbUsedUDP=1\nTcpPort=4000\nUdpPort=4001\n"
              "SearchList=keys.example,other\n");
    CClientOption option(dir.Path());
    option.Load("./clicfg.ini");
    EXPECT_EQ(option.TimeOut, 7u);
    EXPECT_EQ(option.SearchFlag, 0u);
    EXPECT_EQ(option.bUsedTCP, 0u);
    EXPECT_EQ(option.bUsedUDP, 1u);
    EXPECT_EQ(option.TcpPort, 4000u);
    EXPECT_EQ(option.UdpPort, 4001u);
    EXPECT_STREQ(option.SearchList, "keys.example,other");
    EXPECT_STREQ(option.TransportKey, "SiteKey");
}

TEST(ClientOption, SearchListIsCutAt255Characters) {
    TempDir dir;
    dir.Write("clicfg.ini", "[TCPUDP]\nSearchList=" + std::string(300, 'h') + "\n");
    CClientOption option(dir.Path());
    option.Load(nullptr);
    EXPECT_EQ(std::string(option.SearchList), std::string(255, 'h'));
}

TEST(ClientOption, DefaultSearchPrefersClicfg6) {
    TempDir dir;
    dir.Write("clicfg.ini", "[TCPUDP]\nTcpPort=1111\n");
    CClientOption option(dir.Path());
    option.Load(nullptr);
    EXPECT_EQ(option.TcpPort, 1111u);
    dir.Write("clicfg6.ini", "[TCPUDP]\nTcpPort=6666\n");
    option.Load(nullptr);
    EXPECT_EQ(option.TcpPort, 6666u);
    EXPECT_EQ(std::string(option.config.path), dir.Path() + "/clicfg6.ini");
}

struct Resolution {
    const char* given;
    const char* resolved;  // "@" stands for the program directory
};

void PrintTo(const Resolution& r, std::ostream* os) {
    *os << r.given;
}

class ConfigPath : public ::testing::TestWithParam<Resolution> {};

TEST_P(ConfigPath, BareNamesAreTheProgramsFiles) {
    const std::string dir = "/opt/kestrin";
    CNetConfigFile file(dir);
    file.Load(GetParam().given);
    std::string expected = GetParam().resolved;
    if (expected.starts_with("@")) {
        expected = dir + expected.substr(1);
    }
    EXPECT_EQ(std::string(file.path), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ConfigPath,
                         ::testing::Values(Resolution{"clicfg.ini", "@/clicfg.ini"},
                                           Resolution{"./clicfg.ini", "@/clicfg.ini"},
                                           Resolution{"./conf/clicfg.ini", "./conf/clicfg.ini"},
                                           Resolution{"conf/clicfg.ini", "conf/clicfg.ini"},
                                           Resolution{"/etc/clicfg.ini", "/etc/clicfg.ini"}));

}  // namespace
}  // namespace keyclient::test
