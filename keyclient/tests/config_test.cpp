// Choosing, resolving and reading the client configuration file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "keyclient/client_option.h"
#include "keyclient/tests/fake_service.h"
#include "platform/config_folders.h"
#include "platform/tests/scoped_variable.h"

namespace keyclient::test {
namespace {

using test::TempDir;

// With no path given and no file in the only folder, Load keeps its built-in values and still
// records the path it would have read: the folder joined with "/clicfg.ini".
TEST(ClientOption, NoFileGivesTheFileDefaults) {
    TempDir dir;
    CClientOption option({dir.Path()});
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
    CClientOption option({dir.Path()});
    // A "./" name resolves to the first folder, as the ConfigPath cases show, so this reads the
    // file just written; every key of both sections overrides its default.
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

// The packages' commented sample, copied as it is, changes nothing.
TEST(ClientOption, TheSampleFileGivesTheDefaults) {
    // The sample is checked against a no-file load rather than against literal numbers, so the
    // comparison holds whenever the defaults change, as long as the sample stays fully commented.
    TempDir dir;
    CClientOption none({dir.Path()});
    none.Load(nullptr);
    CClientOption sample({dir.Path()});
    sample.Load(NETKEY_SOURCE_DIR "/packaging/examples/clicfg.ini");
    EXPECT_EQ(sample.TimeOut, none.TimeOut);
    EXPECT_EQ(sample.SearchFlag, none.SearchFlag);
    EXPECT_STREQ(sample.TransportKey, none.TransportKey);
    EXPECT_EQ(sample.bUsedTCP, none.bUsedTCP);
    EXPECT_EQ(sample.bUsedUDP, none.bUsedUDP);
    EXPECT_EQ(sample.TcpPort, none.TcpPort);
    EXPECT_EQ(sample.UdpPort, none.UdpPort);
    EXPECT_STREQ(sample.SearchList, none.SearchList);
    EXPECT_EQ(sample.MaxInFlight, none.MaxInFlight);
}

TEST(ClientOption, SearchListIsCutAt255Characters) {
    TempDir dir;
    // 300 characters are written and the first 255 are kept; the rest is dropped without an error.
    dir.Write("clicfg.ini", "[TCPUDP]\nSearchList=" + std::string(300, 'h') + "\n");
    CClientOption option({dir.Path()});
    option.Load(nullptr);
    EXPECT_EQ(std::string(option.SearchList), std::string(255, 'h'));
}

// The same object is loaded twice: the second Load(nullptr) searches the folder again rather than
// reusing the path it found first, so once clicfg6.ini appears beside clicfg.ini its 6666 wins and
// config.path names it.
TEST(ClientOption, DefaultSearchPrefersClicfg6) {
    TempDir dir;
    dir.Write("clicfg.ini", "[TCPUDP]\nTcpPort=1111\n");
    CClientOption option({dir.Path()});
    option.Load(nullptr);
    EXPECT_EQ(option.TcpPort, 1111u);
    dir.Write("clicfg6.ini", "[TCPUDP]\nTcpPort=6666\n");
    option.Load(nullptr);
    EXPECT_EQ(option.TcpPort, 6666u);
    EXPECT_EQ(std::string(option.config.path), dir.Path() + "/clicfg6.ini");
}

// A resolved value that starts with "@" has that character replaced by the test's directory before
// the comparison.
struct Resolution {
    const char* given;
    const char* resolved;  // "@" stands for the program directory
};

// Lets gtest print the given path for a failing parameter instead of the struct's raw bytes.
void PrintTo(const Resolution& r, std::ostream* os) {
    *os << r.given;
}

class ConfigPath : public ::testing::TestWithParam<Resolution> {};

// Only the resolved path is checked; the directory is never created.
TEST_P(ConfigPath, BareNamesAreTheProgramsFiles) {
    const std::string dir = "/opt/kestrin";
    CNetConfigFile file({dir});
    file.Load(GetParam().given);
    std::string expected = GetParam().resolved;
    if (expected.starts_with("@")) {
        expected = dir + expected.substr(1);
    }
    EXPECT_EQ(std::string(file.path), expected);
}

// Bare and "./" names go to the program directory, e.g. "./clicfg.ini" becomes
// "/opt/kestrin/clicfg.ini"; a name with any other directory part, relative or absolute, is kept
// exactly as given.
INSTANTIATE_TEST_SUITE_P(Paths, ConfigPath,
                         ::testing::Values(Resolution{"clicfg.ini", "@/clicfg.ini"},
                                           Resolution{"./clicfg.ini", "@/clicfg.ini"},
                                           Resolution{"./conf/clicfg.ini", "./conf/clicfg.ini"},
                                           Resolution{"conf/clicfg.ini", "conf/clicfg.ini"},
                                           Resolution{"/etc/clicfg.ini", "/etc/clicfg.ini"}));

// Beside the executable, else in the user's folder, else in the system's:
// the first folder with either file gives both, so that clicfg6.ini is
// preferred only over the "clicfg.ini" beside it.
struct FolderCase {
    // Also used as the instantiation's test-name suffix.
    const char* name;
    // "bin", "user" or "system", the file, and its TcpPort.
    std::vector<std::pair<std::string, int>> files;
    std::uint32_t firstFindPort;  // the first find's second load, with no path
    std::uint32_t everyFindPort;  // every find's load of "clicfg.ini"
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigFolderOrder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ConfigFolderOrder, ExecutableThenUserThenSystem) {
    TempDir root;
    // XDG_CONFIG_HOME is pointed into the temporary root, so the user folder lands at
    // root/config/kestrinmanager, as checked below, instead of in the real home.
    const platform::test::ScopedVariable configHome("XDG_CONFIG_HOME",
                                                    (root.Path() + "/config").c_str());
    const std::vector<std::string> folders =
        platform::ConfigFolders(root.Path() + "/bin", "kestrinmanager", root.Path() + "/etc");
    // ConfigFolders returns the executable's, the user's and the system's folder in that order;
    // the map names them by index.
    const std::map<std::string, std::string> folder = {
        {"bin", folders[0]}, {"user", folders[1]}, {"system", folders[2]}};
    EXPECT_EQ(folder.at("user"), root.Path() + "/config/kestrinmanager");
    EXPECT_EQ(folder.at("system"), root.Path() + "/etc/kestrinmanager");
    for (const std::string& f : folders)
        std::filesystem::create_directories(f);
    for (const auto& [place, port] : GetParam().files) {
        // An entry such as "user/clicfg.ini" is split at its first slash: "user" picks the folder
        // and "/clicfg.ini" is appended to it.
        const auto slash = place.find('/');
        std::ofstream(folder.at(place.substr(0, slash)) + place.substr(slash))
            << "[TCPUDP]\nTcpPort=" << port << "\n";
    }

    CClientOption option(folders);
    option.Load(nullptr);
    EXPECT_EQ(option.TcpPort, GetParam().firstFindPort);
    option.Load("./clicfg.ini");
    EXPECT_EQ(option.TcpPort, GetParam().everyFindPort);
}

// Clicfg6BesideTheExecutable traced: bin holds only clicfg6.ini, so bin is the first folder with
// either file and the no-path load gives 1006; the "./clicfg.ini" load then looks only in bin,
// finds nothing and gives kDefaultPort, not the user folder's 2001.
INSTANTIATE_TEST_SUITE_P(
    Folders, ConfigFolderOrder,
    ::testing::Values(
        FolderCase{
            "BesideTheExecutable",
            {{"bin/clicfg.ini", 1001}, {"user/clicfg.ini", 2001}, {"system/clicfg.ini", 3001}},
            1001,
            1001},
        FolderCase{"Clicfg6BesideTheExecutable",
                   {{"bin/clicfg6.ini", 1006}, {"user/clicfg.ini", 2001}},
                   1006,
                   kDefaultPort},
        FolderCase{
            "UserFolder",
            {{"user/clicfg6.ini", 2006}, {"user/clicfg.ini", 2001}, {"system/clicfg.ini", 3001}},
            2006,
            2001},
        FolderCase{"SystemFolder",
                   {{"system/clicfg6.ini", 3006}, {"system/clicfg.ini", 3001}},
                   3006,
                   3001},
        FolderCase{"Clicfg6OfAnotherFolderIsNotTaken",
                   {{"user/clicfg.ini", 2001}, {"system/clicfg6.ini", 3006}},
                   2001,
                   2001},
        FolderCase{"NoneGivesTheDefaults", {}, kDefaultPort, kDefaultPort}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keyclient::test
