#pragma once
// A TCP peer on 127.0.0.1 for the fuzz targets that drive a client library
// through its public calls: every request of every connection is answered
// with the bytes the answer function gives (none: the connection closes;
// `thenClose`: it closes after them, so that a client waiting for more
// bytes than came is not held to its time-out).
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

struct PeerReply {
    PeerReply(Bytes b, bool close = false) : bytes(std::move(b)), thenClose(close) {}
    Bytes bytes;
    bool thenClose;
};

class LoopbackPeer {
public:
    using Answer = std::function<std::optional<PeerReply>(const Bytes& request)>;

    explicit LoopbackPeer(Answer answer);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t Port() const { return port_; }

private:
    void Serve();
    void ServeConnection(int fd);

    Answer answer_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace fuzz
