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

// One environment and the folder list it must give for an executable in /opt/app/bin, the program
// name "app" and the system root /scratch/etc.
struct FoldersCase {
    const char* name;
    const char* configHome;  // XDG_CONFIG_HOME; null: unset
    const char* home;        // HOME; null: unset
    // Expected folders in order: the executable's own folder, the user's, then the system's.
    std::vector<std::string> folders;
};

void PrintTo(const FoldersCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigFoldersFromTheEnvironment : public ::testing::TestWithParam<FoldersCase> {};

// Each variable is set, or unset for a null, before ConfigFolders reads the environment.
TEST_P(ConfigFoldersFromTheEnvironment, OwnThenUserThenSystem) {
    const ScopedVariable configHome("XDG_CONFIG_HOME", GetParam().configHome);
    const ScopedVariable home("HOME", GetParam().home);
    EXPECT_EQ(ConfigFolders("/opt/app/bin", "app", "/scratch/etc"), GetParam().folders);
}

// An absolute XDG_CONFIG_HOME gives <it>/app. Unset, empty or relative, it falls back to
// $HOME/.config/app. With neither variable the user folder is left out, and only two folders
// remain.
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

// A program run from where it was built or unpacked looks beside itself
// first; one installed among the system's programs does not.
struct ExecutableCase {
    const char* name;
    const char* folder;
    // Whether the executable's own folder is expected in front. It is also the exact negation of
    // IsSystemProgramFolder for the same folder.
    bool besideIt;
};

void PrintTo(const ExecutableCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigFoldersOfAnExecutable : public ::testing::TestWithParam<ExecutableCase> {};

TEST_P(ConfigFoldersOfAnExecutable, BesideItOnlyOutsideTheSystemsProgramFolders) {
    // Only XDG_CONFIG_HOME matters for the user folder here, so it is /home/u/cfg/app whatever
    // HOME holds.
    const ScopedVariable configHome("XDG_CONFIG_HOME", "/home/u/cfg");
    std::vector<std::string> expected = {"/home/u/cfg/app", "/scratch/etc/app"};
    // The own folder becomes the first choice, ahead of the user and system folders.
    if (GetParam().besideIt)
        expected.insert(expected.begin(), GetParam().folder);
    EXPECT_EQ(ExecutableConfigFolders(GetParam().folder, "app", "/scratch/etc"), expected);
    // Both calls must agree: a folder is prepended exactly when it is not a system program folder.
    EXPECT_EQ(IsSystemProgramFolder(GetParam().folder), !GetParam().besideIt);
}

// A trailing slash, a doubled slash and a '..' still name a system folder. A folder below one, one
// with a longer name (/usr/binaries), one ending in usr/bin elsewhere, the root, "." and a
// relative path do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFoldersOfAnExecutable,
    ::testing::Values(
        ExecutableCase{"UsrBin", "/usr/bin", false},
        ExecutableCase{"UsrLocalBin", "/usr/local/bin", false},
        ExecutableCase{"Bin", "/bin", false}, ExecutableCase{"UsrSbin", "/usr/sbin", false},
        ExecutableCase{"UsrLocalSbin", "/usr/local/sbin", false},
        ExecutableCase{"Sbin", "/sbin", false}, ExecutableCase{"TrailingSlash", "/usr/bin/", false},
        ExecutableCase{"DoubleSlash", "/usr//bin", false},
        ExecutableCase{"DotDot", "/usr/local/lib/../bin", false},
        ExecutableCase{"BuildFolder", "/home/u/netkey/build/bin", true},
        ExecutableCase{"UnpackedPackage", "/tmp/unpacked/usr/bin", true},
        ExecutableCase{"Opt", "/opt/netkey/bin", true},
        ExecutableCase{"BelowUsrBin", "/usr/bin/netkey", true},
        ExecutableCase{"UsrBinaries", "/usr/binaries", true},
        ExecutableCase{"UsrLib", "/usr/lib", true}, ExecutableCase{"Root", "/", true},
        // What is left when the executable's path cannot be read.
        ExecutableCase{"Unknown", ".", true}, ExecutableCase{"Relative", "usr/bin", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigFolders, SystemFolderIsUnderEtc) {
    const ScopedVariable configHome("XDG_CONFIG_HOME", "/home/u/cfg");
    // With no third argument the system root is /etc, so the last folder is /etc/app whatever the
    // own folder is.
    EXPECT_EQ(ConfigFolders(".", "app").back(), "/etc/app");
}

TEST(ChooseConfigFolder, FirstFolderWithAFileElseTheFirst) {
    // A per-pid folder under the temporary directory keeps parallel runs of this test apart.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("config-folders-test-" + std::to_string(::getpid()));
    // Order matters: own, user, system, the same order the folder lists above produce.
    const std::vector<std::string> folders = {root / "own", root / "user", root / "system"};
    for (const std::string& folder : folders)
        std::filesystem::create_directories(folder);
    // With no file in any folder, the first folder is chosen.
    EXPECT_EQ(ChooseConfigFolder(folders, {"a.ini", "b.ini"}), folders[0]);

    // The temporary ofstream creates an empty file and closes it at the end of the statement.
    std::ofstream(folders[2] + "/a.ini");
    // The system folder is now the only one with a file, so it wins.
    EXPECT_EQ(ChooseConfigFolder(folders, {"a.ini", "b.ini"}), folders[2]);
    std::ofstream(folders[1] + "/b.ini");
    // An earlier folder with any of the names wins, even though its file is b.ini and the later
    // folder has a.ini.
    EXPECT_EQ(ChooseConfigFolder(folders, {"a.ini", "b.ini"}), folders[1]);
    // A folder that bears the name is no file.
    std::filesystem::create_directory(folders[0] + "/a.ini");
    // The user folder is still chosen, because the own folder's a.ini is a directory.
    EXPECT_EQ(ChooseConfigFolder(folders, {"a.ini", "b.ini"}), folders[1]);
    // FileExists must refuse a directory and accept a regular file.
    EXPECT_FALSE(FileExists(folders[0] + "/a.ini"));
    EXPECT_TRUE(FileExists(folders[1] + "/b.ini"));

    // Failed EXPECTs do not return early, so the tree is removed even when a check fails.
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace platform::test
