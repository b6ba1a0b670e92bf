#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

std::uint32_t ProcessId();

// Directory of the running executable, without a trailing '/'.
std::string ExecutableDirectory();

// True when an argument is --help or -h: the consoles answer it before they
// reach the window system, so that it works without a display.
bool HelpRequested(int argc, const char* const* argv);

// Asks the child process `pid` to end (SIGTERM, and SIGCONT in case it is
// stopped) and reaps it; one still running after `grace` is killed. False
// when it had to be killed.
bool StopChildProcess(int pid, std::chrono::milliseconds grace);

}  // namespace platform
