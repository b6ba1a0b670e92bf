/*
 * Builds the ordered list of folders to search for configuration files and picks the one to use.
 * ConfigFolders and ExecutableConfigFolders both end with the folders from AppendSharedFolders:
 * the user's folder when one can be found, then the system one. ChooseConfigFolder then takes the
 * first folder holding any of the given file names.
 */
#include "platform/config_folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads as empty, so callers need only test for emptiness.
    return value != nullptr ? value : "";
}

// $XDG_CONFIG_HOME/`program` or its default, then `systemRoot`/`program`.
void AppendSharedFolders(std::vector<std::string>& folders, std::string_view program,
                         std::string_view systemRoot) {
    // A relative path in an XDG variable is ignored, as desktops do.
    if (const std::string_view configHome = Environment("XDG_CONFIG_HOME");
        configHome.starts_with('/')) {
        folders.push_back(std::string(configHome) + "/" + std::string(program));
    } else if (const std::string_view home = Environment("HOME"); !home.empty()) {
        folders.push_back(std::string(home) + "/.config/" + std::string(program));
    }
    folders.push_back(std::string(systemRoot) + "/" + std::string(program));
}

}  // namespace

std::vector<std::string> ConfigFolders(std::string own, std::string_view program,
                                       std::string_view systemRoot) {
    std::vector<std::string> folders{std::move(own)};
    AppendSharedFolders(folders, program, systemRoot);
    return folders;
}

std::vector<std::string> ExecutableConfigFolders(std::string executableFolder,
                                                 std::string_view program,
                                                 std::string_view systemRoot) {
    // Whichever branch runs, the list holds at least the system folder, as ChooseConfigFolder
    // requires.
    if (!IsSystemProgramFolder(executableFolder))
        return ConfigFolders(std::move(executableFolder), program, systemRoot);
    std::vector<std::string> folders;
    AppendSharedFolders(folders, program, systemRoot);
    return folders;
}

bool IsSystemProgramFolder(std::string_view folder) {
    static constexpr std::array<std::string_view, 6> kFolders = {
        "/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"};
    // Purely lexical: '/usr//bin/' and '/usr/local/../bin' both end as '/usr/bin' once the
    // trailing slash is dropped; symbolic links are not followed.
    std::string normal = std::filesystem::path(folder).lexically_normal().string();
    // The size test keeps '/' itself from becoming empty.
    if (normal.size() > 1 && normal.ends_with('/'))
        normal.pop_back();
    return std::find(kFolders.begin(), kFolders.end(), normal) != kFolders.end();
}

std::string ChooseConfigFolder(const std::vector<std::string>& folders,
                               std::initializer_list<std::string_view> names) {
    for (const std::string& folder : folders) {
        for (const std::string_view name : names) {
            if (FileExists(folder + "/" + std::string(name)))
                return folder;
        }
    }
    // Precondition: `folders` is not empty.
    return folders.front();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // Anything that is not a folder counts, a FIFO or device included; a dangling link fails stat
    // and does not.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace platform
