/*
 * Reads a configuration file whole while checking it, and reports the outcome as a ConfigFileRead.
 * It opens without blocking and refuses anything but a regular file. It also refuses a size over
 * the limit, both before and during the read. UnreadableFileReason turns that outcome into a
 * message for the user.
 */
#include "platform/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

ConfigFileRead ReadConfigFile(const std::string& path) {
    ConfigFileRead read;
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        read.error = errno;
        return read;
    }
    struct stat st {};
    // A folder opens fine read-only, so it is only caught here, as kNotRegularFile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        read.result = ConfigFileRead::kNotRegularFile;
    } else if (static_cast<std::size_t>(st.st_size) > kMaxConfigFileSize) {
        read.result = ConfigFileRead::kTooLarge;
    } else {
        read.result = ConfigFileRead::kRead;
        read.text.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            // A read cut short by a signal is retried rather than reported as a failure.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                read.result = ConfigFileRead::kReadFailed;
                read.error = errno;
                break;
            }
            if (got == 0)
                break;
            read.text.append(chunk, static_cast<std::size_t>(got));
            // The file may have grown since it was measured.
            if (read.text.size() > kMaxConfigFileSize) {
                read.result = ConfigFileRead::kTooLarge;
                break;
            }
        }
        // Text is returned only with kRead, so a partial read never reaches a caller as content.
        if (read.result != ConfigFileRead::kRead)
            read.text.clear();
    }
    ::close(fd);
    return read;
}

std::optional<std::string> UnreadableFileReason(const std::string& path) {
    const ConfigFileRead read = ReadConfigFile(path);
    switch (read.result) {
        case ConfigFileRead::kRead:
            return std::nullopt;
        case ConfigFileRead::kNotRegularFile: {
            struct stat st {};
            // The path is examined again only to word the message: a folder gets the system's own
            // text for EISDIR.
            if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                return std::strerror(EISDIR);
            return "not a regular file";
        }
        case ConfigFileRead::kTooLarge:
            return "larger than 1 MiB";
        default:
            return std::strerror(read.error);
    }
}

}  // namespace platform
