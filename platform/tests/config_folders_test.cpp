// Where configuration files are looked for: the folders from the environment
// and the choice among them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/config_folders.h"
#include "platform/tests/scoped_variable.h"

namespace platform::test {
namespace {

struct FoldersCase {
    const char* name;
    const char* configHome;  // XDG_CONFIG_HOME; null: unset
    const char* home;        // HOME; null: unset
    std::vector<std::string> folders;
};

void PrintTo(const FoldersCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigFoldersFromTheEnvironment : public ::testing::TestWithParam<FoldersCase> {};

TEST_P(ConfigFoldersFromTheEnvironment, OwnThenUserThenSystem) {
    const ScopedVariable configHome("XDG_CONFIG_HOME", GetParam().configHome);
    const ScopedVariable home("HOME", GetParam().home);
    EXPECT_EQ(ConfigFolders("/opt/app/bin", "app", "/scratch/etc"), GetParam().folders);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFoldersFromTheEnvironment,
    ::testing::Values(FoldersCase{"ConfigHome",
                                  "/home/u/cfg",
                                  "/home/u",
                                  {"/opt/app/bin", "/home/u/cfg/app", "/scratch/etc/app"}},
                      FoldersCase{"NoConfigHome",
                                  nullptr,
                                  "/home/u",
                                  {"/opt/app/bin", "/home/u/.config/app", "/scratch/etc/app"}},
                      FoldersCase{"EmptyConfigHome",
                                  "",
                                  "/home/u",
                                  {"/opt/app/bin", "/home/u/.config/app", "/scratch/etc/app"}},
                      // A relative path in the variable is invalid and ignored.
                      FoldersCase{"RelativeConfigHome",
                                  "cfg",
                                  "/home/u",
                                  {"/opt/app/bin", "/home/u/.config/app", "/scratch/etc/app"}},
                      FoldersCase{
                          "NoHome", nullptr, nullptr, {"/opt/app/bin", "/scratch/etc/app"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigFolders, SystemFolderIsUnderEtc) {
    const ScopedVariable configHome("XDG_CONFIG_HOME", "/home/u/cfg");
    EXPECT_EQ(ConfigFolders(".", "app").back(), "/etc/app");
}

TEST(ChooseConfigFolder, FirstFolderWithAFileElseTheFirst) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("config-folders-test-" + std::to_string(::getpid()));
    const std::vector<std::string> folders = {root / "own", root / "user", root / "system"};
    for (const std::string& folder : folders)
        std::filesystem::create_directories(folder);
    EXPECT_EQ(ChooseConfigFolder(folders, {"a.ini", "b.ini"}), folders[0]);

    std::ofstream(folders[2] + "/a.ini");
    EXPECT_EQ(ChooseConfigFolder(folders, {"a.ini", "b.ini"}), folders[2]);
    std::ofstream(folders[1] + "/b.ini");
    EXPECT_EQ(ChooseConfigFolder(folders, {"a.ini", "b.ini"}), folders[1]);
    // A folder that bears the name is no file.
    std::filesystem::create_directory(folders[0] + "/a.ini");
    EXPECT_EQ(ChooseConfigFolder(folders, {"a.ini", "b.ini"}), folders[1]);
    EXPECT_FALSE(FileExists(folders[0] + "/a.ini"));
    EXPECT_TRUE(FileExists(folders[1] + "/b.ini"));

    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace platform::test
