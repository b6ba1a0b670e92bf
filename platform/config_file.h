#pragma once
// A configuration file read whole before anything believes it: only a
// regular file, at most 1 MiB, opened so that a FIFO or a device can never
// block the program or fill its memory.
#include <cstddef>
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

}  // namespace platform
