/*
 * A stop request is turned into a readable pipe: the stop_callback writes one byte to the
 * nonblocking write end. The destructor removes the callback before it closes both ends.
 */
#include "platform/stop_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

StopPipe::StopPipe(std::stop_token stop) {
    if (stop.stop_possible() && ::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) == 0)
        callback_.emplace(std::move(stop), Notify{fds_[1]});
}

StopPipe::~StopPipe() {
    callback_.reset();  // no write can come after this
    for (int fd : fds_) {
        if (fd >= 0)
            ::close(fd);
    }
}

void StopPipe::Notify::operator()() const noexcept {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

}  // namespace platform
