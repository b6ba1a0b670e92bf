#pragma once
// Reading a configuration file whole, safely: only a regular file, never
// waiting (a FIFO or a device named by the file is refused without a read),
// and never more than a limit, so that a link to an endless device cannot
// fill the memory.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The most a configuration file may hold.
inline constexpr std::size_t kMaxConfigFileBytes = 1 << 20;

enum class RegularFileError { kNone, kCannotOpen, kNotRegular, kTooLarge, kReadFailed };

// The bytes of the file at `path` when it is a regular file (through
// symbolic links) of at most `limit` bytes; nothing otherwise, with the
// reason in *error when that is not null.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit,
                                           RegularFileError* error = nullptr);

// Why a configuration file named on a command line cannot be read as
// ReadRegularFile reads it (up to kMaxConfigFileBytes): the system's words,
// or the rule it breaks; nothing when it can. Such a file must be there:
// silently using the defaults would send requests somewhere the user did
// not ask for.
std::optional<std::string> UnreadableFileReason(const std::string& path);

}  // namespace platform
