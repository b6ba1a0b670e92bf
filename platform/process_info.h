#pragma once
#include <cstdint>
#include <string>

namespace platform {

std::uint32_t ProcessId();

// Directory of the running executable, without a trailing '/'.
std::string ExecutableDirectory();

}  // namespace platform
