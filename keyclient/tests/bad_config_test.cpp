// A clicfg.ini that is damaged: whatever parses is taken, everything else
// keeps its default, and nothing crashes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <future>
#include <string>

#include "keyclient/client_option.h"
#include "keyclient/session.h"
#include "keyclient/tests/fake_service.h"
#include "platform/regular_file.h"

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
                "127.0.0.1"},
        // Every wait is bounded: a time-out past a minute, or a negative
        // one (a huge number in 32 bits), is a minute.
        BadFile{"TimeOutAtTheLimit", "[Common]\nTimeOut=60\n", 60, kDefaultPort, "127.0.0.1"},
        BadFile{"TimeOutPastTheLimit", "[Common]\nTimeOut=61\n", 60, kDefaultPort, "127.0.0.1"},
        BadFile{"TimeOutLargest", "[Common]\nTimeOut=4294967295\n", 60, kDefaultPort, "127.0.0.1"},
        BadFile{"TimeOutNegative", "[Common]\nTimeOut=-5\n", 60, kDefaultPort, "127.0.0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

// clicfg.ini that is no regular file, or too large to be one: read as
// missing, at once, whatever it is. A FIFO is opened for writing by the test
// only if the read is stuck, so that a fault fails instead of hanging.
class NotAConfigFile : public ::testing::Test {
protected:
    // Loads clicfg.ini from the folder; false when it did not come back
    // within 5 seconds.
    bool LoadsAtOnce(CClientOption& option) {
        auto load = std::async(std::launch::async, [&option] { option.Load("clicfg.ini"); });
        if (load.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            return true;
        const int writer = ::open(Path().c_str(), O_WRONLY | O_NONBLOCK);
        load.wait();
        ::close(writer);
        return false;
    }
    std::string Path() const { return dir_.Path() + "/clicfg.ini"; }
    void ExpectDefaults(const CClientOption& option) {
        EXPECT_EQ(option.TimeOut, 2u);
        EXPECT_EQ(option.TcpPort, kDefaultPort);
        EXPECT_STREQ(option.SearchList, "127.0.0.1");
    }
    TempDir dir_;
};

TEST_F(NotAConfigFile, FifoIsMissing) {
    ASSERT_EQ(::mkfifo(Path().c_str(), 0600), 0);
    CClientOption option({dir_.Path()});
    ASSERT_TRUE(LoadsAtOnce(option)) << "opening a FIFO waits for a writer";
    ExpectDefaults(option);
}

TEST_F(NotAConfigFile, LinkToADeviceIsMissing) {
    ASSERT_EQ(::symlink("/dev/zero", Path().c_str()), 0);
    CClientOption option({dir_.Path()});
    ASSERT_TRUE(LoadsAtOnce(option));
    ExpectDefaults(option);
}

TEST_F(NotAConfigFile, LargerThanOneMebibyteIsMissing) {
    const std::string settings = "[TCPUDP]\nTcpPort=4000\n";
    std::string text = settings + std::string(platform::kMaxConfigFileBytes - settings.size(), ';');
    dir_.Write("clicfg.ini", text);
    CClientOption option({dir_.Path()});
    option.Load("clicfg.ini");
    EXPECT_EQ(option.TcpPort, 4000u) << "1 MiB is read";

    dir_.Write("clicfg.ini", text + ";");
    option.Load("clicfg.ini");
    ExpectDefaults(option);
}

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
