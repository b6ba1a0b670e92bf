#pragma once
// An in-process key service for the library's tests: it records every
// request as it came off the wire and answers through a test's function. It
// reads, writes and enciphers packets with the stand-in's code, not the
// library's.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "peers/keyservice/transport_cipher.h"

namespace keyclient::test {

using Bytes = std::vector<std::uint8_t>;

struct Received {
    Bytes wire;                 // as sent, enciphered
    Bytes plain;                // deciphered
    std::uint32_t command = 0;  // the header's, at offset 20
    bool tcp;
    std::uint16_t port = 0;  // UDP: the client's local port
};

// Bytes written as hexadecimal digits, two per byte.
Bytes FromHex(std::string_view hex);

// A reply packet in clear: header with `status`, then `payload`.
Bytes ReplyPacket(std::uint32_t status, const Bytes& payload = {});
// A value reply (find, open) and a data reply (queries).
Bytes ValueReply(std::uint32_t status, std::uint32_t value);
Bytes DataReply(std::uint32_t status, const Bytes& data);

struct Answer {
    Answer(Bytes p = {}, bool e = true) : packet(std::move(p)), encipher(e) {}
    Bytes packet;         // empty: close (TCP) or stay silent (UDP)
    bool encipher;        // false: sent exactly as given
    Bytes strangerFirst;  // UDP: sent first from another port, enciphered
};

class FakeService {
public:
    using Handler = std::function<Answer(const Received&)>;
    enum Protocols { kTcp = 1, kUdp = 2, kBoth = 3 };

    // Listens on 127.0.0.1, on free ports.
    FakeService(Handler handler, int protocols = kBoth);
    ~FakeService();

    std::uint16_t TcpPort() const { return tcpPort_; }
    std::uint16_t UdpPort() const { return udpPort_; }
    std::vector<Received> Requests() const;
    // Waits up to `ms` for at least `count` requests.
    bool WaitForRequests(std::size_t count, int ms) const;

private:
    void Serve();
    // Deciphers and keeps the request before answering, so a client that has
    // its reply sees it kept.
    Answer Record(Bytes wire, bool tcp, std::uint16_t port = 0);
    void Send(int fd, const Answer& a, const void* to, unsigned toLength, bool tcp);

    Handler handler_;
    keyservice::TransportCipher cipher_;
    int tcp_ = -1;
    int udp_ = -1;
    int stranger_ = -1;
    int stop_[2] = {-1, -1};
    std::uint16_t tcpPort_ = 0;
    std::uint16_t udpPort_ = 0;
    mutable std::mutex lock_;
    std::vector<Received> requests_;
    std::thread thread_;
};

// A socket of `type` bound to a free port of 127.0.0.1; a stream socket
// listens with `backlog`.
int Bound(int type, int backlog = 16);
std::uint16_t PortOf(int fd);

// A loopback port (TCP and UDP) where nothing listens: requests to it are
// refused at once.
std::uint16_t UnusedLoopbackPort();

// The configuration file body for a client of `tcpPort`/`udpPort`.
std::string ClientConfig(std::uint16_t tcpPort, std::uint16_t udpPort, int useTcp = 1,
                         int useUdp = 0, const std::string& searchList = "127.0.0.1");

// A temporary directory that goes away with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// A clicfg.ini of its own that the process-wide library reads from the next
// find on, as long as this object lives.
class ConfigInUse {
public:
    explicit ConfigInUse(const std::string& text);
    ~ConfigInUse();
    ConfigInUse(const ConfigInUse&) = delete;
    ConfigInUse& operator=(const ConfigInUse&) = delete;

    std::string Path() const { return dir_.Path() + "/clicfg.ini"; }

private:
    TempDir dir_;
};

}  // namespace keyclient::test
