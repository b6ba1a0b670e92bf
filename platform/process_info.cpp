/*
 * Small process helpers. They give the process id, the executable's folder read through
 * /proc/self/exe, and a scan of the arguments for a help flag. A bounded stop of a child polls
 * waitpid every 10 ms until the grace runs out, and then uses SIGKILL.
 */
#include "platform/process_info.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

namespace platform {

std::uint32_t ProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

std::string ExecutableDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the answer is the relative folder ".".
    if (ec)
        return ".";
    return exe.parent_path().string();
}

bool HelpRequested(int argc, const char* const* argv) {
    // argv[0] is the program's own name, so the scan starts at 1.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

bool StopChildProcess(int pid, std::chrono::milliseconds grace) {
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    // With WNOHANG, waitpid returns 0 while the child still runs. With a 100 ms grace that is
    // about ten polls before the kill.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace platform
