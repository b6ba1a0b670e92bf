// Where "qv7cli.ini" is taken from: the current directory, else the user's
// configuration folder, else the system's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "deviceapi/device_api.h"
#include "deviceapi/net_config.h"
#include "deviceapi/tests/test_support.h"
#include "platform/config_folders.h"
#include "platform/tests/scoped_variable.h"

namespace deviceapi::test {
namespace {

// Sets XDG_CONFIG_HOME to a folder under the test's directory, so the user folder is
// dir_/config/trelvik and the system folder is dir_/etc/trelvik.
class ConfigFolders : public WorkDirTest {
protected:
    void SetUp() override {
        WorkDirTest::SetUp();
        // The variable is set before ConfigFolders runs, so the user folder is built from it.
        configHome_.emplace("XDG_CONFIG_HOME", (dir_ + "/config").c_str());
        // folders_ is ordered current, user, system, and Folder indexes it in that order.
        folders_ = platform::ConfigFolders(".", "trelvik", dir_ + "/etc");
        // All three folders exist, so only where a qv7cli.ini is present decides the choice.
        for (const std::string& folder : folders_)
            std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // Resetting the optional ends the ScopedVariable before the working directory is torn
        // down.
        configHome_.reset();
        WorkDirTest::TearDown();
    }

    // "current", "user" or "system".
    std::string Folder(const std::string& place) const {
        // at() throws for any name other than these three, which fails the test.
        const std::map<std::string, std::size_t> index = {
            {"current", 0}, {"user", 1}, {"system", 2}};
        return folders_[index.at(place)];
    }

    std::optional<platform::test::ScopedVariable> configHome_;
    std::vector<std::string> folders_;
};

struct FolderCase {
    const char* name;
    std::vector<std::string> holders;  // the folders with a qv7cli.ini
    const char* chosen;
};

class ConfigFolderOrder : public ConfigFolders, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(ConfigFolderOrder, CurrentThenUserThenSystem) {
    EXPECT_EQ(Folder("user"), dir_ + "/config/trelvik");
    EXPECT_EQ(Folder("system"), dir_ + "/etc/trelvik");
    // Each holder gets a minimal file with the section header and no keys.
    for (const std::string& holder : GetParam().holders)
        std::ofstream(Folder(holder) + "/qv7cli.ini") << "[NET_CONFIG]\n";
    // The first holder in folder order wins; with no holder the current folder's path comes back.
    EXPECT_EQ(NetConfigFile(folders_), Folder(GetParam().chosen) + "/qv7cli.ini");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ConfigFolderOrder,
    ::testing::Values(FolderCase{"CurrentDirectory", {"current", "user", "system"}, "current"},
                      FolderCase{"UserFolder", {"user", "system"}, "user"},
                      FolderCase{"SystemFolder", {"system"}, "system"},
                      // Read there, the file is missing: the defaults.
                      FolderCase{"None", {}, "current"}),
    [](const auto& info) { return std::string(info.param.name); });

// The packages' commented sample, copied as it is, changes nothing.
TEST(NetConfigSample, GivesTheDefaults) {
    // NETKEY_SOURCE_DIR is joined to the literal at compile time; the sample must give the same
    // fields as none.ini.
    const NetConfig sample = ReadNetConfig(NETKEY_SOURCE_DIR "/packaging/examples/qv7cli.ini");
    const NetConfig none = ReadNetConfig(NETKEY_SOURCE_DIR "/packaging/examples/none.ini");
    EXPECT_STREQ(sample.hostAddress, none.hostAddress);
    EXPECT_STREQ(sample.developerId, none.developerId);
    EXPECT_EQ(sample.udpPort, none.udpPort);
    EXPECT_EQ(sample.tcpPort, none.tcpPort);
}

TEST_F(ConfigFolders, AnEnumerationReadsTheUsersFile) {
    SimServer sim;
    ASSERT_TRUE(sim.Started());
    std::ofstream(Folder("user") + "/qv7cli.ini")
        << "[NET_CONFIG]\nHOSTADDR=127.0.0.1\nTCPPORT=" << sim.TcpPort() << "\n";
    DeviceApiSetup setup;
    setup.configFolders = folders_;
    DeviceApi api(setup);
    std::uint32_t size = 0;
    // Null records with size 0 asks for the size; two records means the simulator lists two
    // devices.
    EXPECT_EQ(api.EnumDevices(nullptr, &size), kDeviceBufferTooSmall);
    EXPECT_EQ(size, 2 * kDeviceRecordSize);
}

}  // namespace
}  // namespace deviceapi::test
