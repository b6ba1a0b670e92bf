#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Closes the descriptor however the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::optional<std::string> Failed(RegularFileError reason, RegularFileError* error) {
    if (error != nullptr)
        *error = reason;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit,
                                           RegularFileError* error) {
    // Opened without waiting, for a FIFO would wait for a writer; its kind
    // is checked on what was opened, so that it cannot change in between.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return Failed(RegularFileError::kCannotOpen, error);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return Failed(RegularFileError::kNotRegular, error);
    if (static_cast<std::size_t>(status.st_size) > limit)
        return Failed(RegularFileError::kTooLarge, error);
    // The file may grow while it is read: one byte more than the limit is
    // asked for, to see that it did.
    std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (text.size() > limit)
                return Failed(RegularFileError::kTooLarge, error);
            text.resize(std::min(limit + 1, text.size() * 2));
        }
        const ssize_t n = ::read(file.Get(), text.data() + have, text.size() - have);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failed(RegularFileError::kReadFailed, error);
        }
        have += static_cast<std::size_t>(n);
    }
    text.resize(have);
    if (error != nullptr)
        *error = RegularFileError::kNone;
    return text;
}

std::optional<std::string> UnreadableFileReason(const std::string& path) {
    RegularFileError error = RegularFileError::kNone;
    const bool read = ReadRegularFile(path, kMaxConfigFileBytes, &error).has_value();
    // The open or read that failed was the last call to set it.
    const int cause = errno;
    if (read)
        return std::nullopt;
    switch (error) {
        case RegularFileError::kNotRegular: {
            struct stat status {};
            if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
                return std::strerror(EISDIR);
            return "not a regular file";
        }
        case RegularFileError::kTooLarge:
            return "larger than 1 MiB";
        default:
            return std::strerror(cause);
    }
}

}  // namespace platform
