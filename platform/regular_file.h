#pragma once
// Reading a configuration file whole, safely: only a regular file, never
// waiting (a FIFO or a device named by the file is refused without a read),
// and never more than a limit, so that a link to an endless device cannot
// fill the memory.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

enum class RegularFileError { kNone, kCannotOpen, kNotRegular, kTooLarge, kReadFailed };

// The bytes of the file at `path` when it is a regular file (through
// symbolic links) of at most `limit` bytes; nothing otherwise, with the
// reason in *error when that is not null.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit,
                                           RegularFileError* error = nullptr);

}  // namespace platform
