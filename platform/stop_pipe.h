#pragma once
// A stop request that poll() can wait for beside a socket: the read end of a
// pipe becomes readable once the token is asked to stop.
#include <optional>
#include <stop_token>

namespace platform {

class StopPipe {
public:
    // Nothing is made for a token that can never stop.
    explicit StopPipe(std::stop_token stop);
    ~StopPipe();
    StopPipe(const StopPipe&) = delete;
    StopPipe& operator=(const StopPipe&) = delete;

    // Readable once stopped; -1 when the wait cannot be stopped (poll()
    // skips a negative descriptor).
    int Fd() const { return fds_[0]; }

private:
    struct Notify {
        int fd;
        void operator()() const noexcept;
    };
    int fds_[2] = {-1, -1};
    std::optional<std::stop_callback<Notify>> callback_;
};

}  // namespace platform
