#include "platform/config_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::vector<std::string> ConfigFolders(std::string own, std::string_view program,
                                       std::string_view systemRoot) {
    std::vector<std::string> folders{std::move(own)};
    // A relative path in an XDG variable is ignored, as desktops do.
    if (const std::string_view configHome = Environment("XDG_CONFIG_HOME");
        configHome.starts_with('/')) {
        folders.push_back(std::string(configHome) + "/" + std::string(program));
    } else if (const std::string_view home = Environment("HOME"); !home.empty()) {
        folders.push_back(std::string(home) + "/.config/" + std::string(program));
    }
    folders.push_back(std::string(systemRoot) + "/" + std::string(program));
    return folders;
}

std::string ChooseConfigFolder(const std::vector<std::string>& folders,
                               std::initializer_list<std::string_view> names) {
    for (const std::string& folder : folders) {
        for (const std::string_view name : names) {
            if (FileExists(folder + "/" + std::string(name)))
                return folder;
        }
    }
    return folders.front();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> UnreadableFileReason(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st {};
    const bool directory = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (directory)
        return std::strerror(EISDIR);
    return std::nullopt;
}

}  // namespace platform
