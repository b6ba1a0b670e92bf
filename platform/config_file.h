#pragma once
// A configuration file read whole before anything believes it: only a
// regular file, at most 1 MiB, opened so that a FIFO or a device can never
// block the program or fill its memory.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

inline constexpr std::size_t kMaxConfigFileSize = 1024 * 1024;

struct ConfigFileRead {
    enum Result { kRead, kCannotOpen, kNotRegularFile, kTooLarge, kReadFailed };
    Result result = kCannotOpen;
    int error = 0;     // errno, for kCannotOpen and kReadFailed
    std::string text;  // the file's bytes, for kRead
};

ConfigFileRead ReadConfigFile(const std::string& path);

// Why a configuration file named on a command line cannot be read as
// ReadConfigFile reads it (the system's words, or the rule it breaks), or
// nothing when it can. Such a file must be there: silently using the
// defaults would send requests somewhere the user did not ask for.
std::optional<std::string> UnreadableFileReason(const std::string& path);

}  // namespace platform
