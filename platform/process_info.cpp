#include "platform/process_info.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace platform {

std::uint32_t ProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

std::string ExecutableDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ".";
    return exe.parent_path().string();
}

}  // namespace platform
