#pragma once
// Thin socket layer of the device client API: IPv4 stream and datagram
// sockets that close themselves, and waits that end at a deadline.
#include <chrono>
#include <cstddef>
#include <cstdint>

struct pollfd;

namespace deviceapi {

// Results besides 0.
inline constexpr int kCommTimeout = 258;
inline constexpr int kCommFailed = -1;
inline constexpr int kCommPending = 1;   // a connect under way
inline constexpr int kCommStopped = -5;  // the caller gave up waiting

using CommClock = std::chrono::steady_clock;

// When a wait ends at the latest: at its moment, or as soon as `stopFd`
// becomes readable (the caller no longer wants the answer; -1: never). The
// default moment has passed: take only what is there.
struct CommDeadline {
    CommClock::time_point at;
    int stopFd = -1;
};

// The moment `timeoutMs` from now.
CommDeadline DeadlineAfter(std::uint32_t timeoutMs, int stopFd = -1);

// Waits until at least one of the `count` entries is ready for its events
// or has failed (its revents say which), until the deadline or until the
// caller stops: 0, kCommTimeout, kCommStopped or kCommFailed.
int CommPoll(pollfd* entries, std::size_t count, CommDeadline deadline);

// An IPv4 address (4 bytes in network order) and a port in host order.
struct Endpoint {
    std::uint8_t address[4];
    std::uint16_t port;
    bool operator==(const Endpoint&) const = default;
};

// An owned socket: closed when it goes out of scope or is assigned over;
// moved, never copied.
class CommSocket {
public:
    // A TCP socket, or a UDP socket that may broadcast; closed when the
    // system refuses one.
    static CommSocket Stream();
    static CommSocket Datagram();

    CommSocket() = default;
    ~CommSocket();
    CommSocket(CommSocket&& other) noexcept;
    CommSocket& operator=(CommSocket&& other) noexcept;
    CommSocket(const CommSocket&) = delete;
    CommSocket& operator=(const CommSocket&) = delete;

    bool IsOpen() const { return handle_ >= 0; }
    int Handle() const { return handle_; }
    void Close();

    // Stream: connects, giving up at the deadline (kCommTimeout). Datagram:
    // names the peer that Send sends to.
    int Connect(const Endpoint& peer, CommDeadline deadline);
    // The same in two steps, for callers that wait on many sockets at once:
    // kCommPending while a stream's connect is under way, and then, once the
    // socket is writable, FinishConnect says whether it connected.
    int StartConnect(const Endpoint& peer);
    int FinishConnect();

    // Sends all `length` bytes, waiting for room until the deadline.
    int Send(const void* data, std::size_t length, CommDeadline deadline);

    // One read of at most `capacity` bytes, waiting until the deadline; a
    // deadline that has passed takes only what is there (kCommTimeout when
    // nothing is). 0 with *received > 0: bytes; 0 with *received == 0: the
    // peer closed the stream. A datagram's sender goes to *from when it is
    // not null.
    int Receive(void* buffer, std::size_t capacity, std::size_t* received, CommDeadline deadline,
                Endpoint* from = nullptr);

    // True when something is waiting to be read without a request: bytes, or
    // the peer's end of the stream.
    bool HasPendingInput() const;

private:
    explicit CommSocket(int handle) : handle_(handle) {}
    int ReceiveStream(void* buffer, std::size_t capacity, std::size_t* received,
                      CommDeadline deadline);

    int handle_ = -1;
    bool datagram_ = false;
    Endpoint peer_{};
    // The receive time-out set on a stream socket, in milliseconds; spares
    // a call per reply while it still fits the deadline.
    long receiveTimeoutMs_ = -1;
};

}  // namespace deviceapi
