/*
 * A loopback key service for the client tests, plus helpers for reply packets, configuration text
 * and temporary directories. FakeService binds TCP and/or UDP sockets on free ports, then one
 * background thread polls them together with a stop pipe. Each request is read, deciphered,
 * appended under the mutex and passed to the test's handler, whose Answer is enciphered and sent
 * back. Requests and WaitForRequests read that list from the test's thread. The destructor writes
 * to the pipe and joins the thread before closing any socket.
 */
#include "keyclient/tests/fake_service.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "keyclient/keyclient.h"
#include "peers/keyservice/wire.h"

namespace keyclient::test {

// The zeroed sin_port (port 0) makes bind pick a free port, which PortOf reads back.
int Bound(int type, int backlog) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (type == SOCK_STREAM) {
        ::listen(fd, backlog);
    }
    return fd;
}

std::uint16_t PortOf(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

// Each pair of digits becomes one byte, so "0a1" gives {0x0a}: a trailing odd digit is dropped.
Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// The header carries only `status`, with zeros in WritePacket's other fields; the payload follows
// in clear and is enciphered later, in Send.
Bytes ReplyPacket(std::uint32_t status, const Bytes& payload) {
    Bytes p(keyservice::kHeaderLength);
    keyservice::WritePacket(0, 0, status, {}, p.data());
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

Bytes ValueReply(std::uint32_t status, std::uint32_t value) {
    Bytes v(4);
    keyservice::WriteLe32(v.data(), value);
    return ReplyPacket(status, v);
}

// Length word, then the data: 9 data bytes give 09 00 00 00 and then the 9 bytes, a 13-byte
// payload.
Bytes DataReply(std::uint32_t status, const Bytes& data) {
    Bytes d(4);
    keyservice::WriteLe32(d.data(), static_cast<std::uint32_t>(data.size()));
    d.insert(d.end(), data.begin(), data.end());
    return ReplyPacket(status, d);
}

// A protocol left out keeps its descriptor at -1; the stranger socket exists only for UDP
// strangerFirst answers.
FakeService::FakeService(Handler handler, int protocols) : handler_(std::move(handler)) {
    if (protocols & kTcp) {
        tcp_ = Bound(SOCK_STREAM);
        tcpPort_ = PortOf(tcp_);
    }
    if (protocols & kUdp) {
        udp_ = Bound(SOCK_DGRAM);
        udpPort_ = PortOf(udp_);
        stranger_ = Bound(SOCK_DGRAM);
    }
    // The thread starts last, so Serve sees every descriptor set; if the pipe fails, no thread
    // runs and the destructor only closes sockets.
    if (::pipe(stop_) != 0) {
        return;
    }
    thread_ = std::thread(&FakeService::Serve, this);
}

FakeService::~FakeService() {
    // One byte makes the pipe readable and ends Serve; joining first keeps the thread from polling
    // descriptors that are about to be closed.
    if (thread_.joinable()) {
        const char x = 0;
        (void)!::write(stop_[1], &x, 1);
        thread_.join();
    }
    for (int fd : {tcp_, udp_, stranger_, stop_[0], stop_[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::vector<Received> FakeService::Requests() const {
    std::lock_guard l(lock_);
    return requests_;
}

// Checks every 2 ms and releases the lock while sleeping, so Record can keep appending.
bool FakeService::WaitForRequests(std::size_t count, int ms) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard l(lock_);
            if (requests_.size() >= count) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void FakeService::Send(int fd, const Answer& a, const void* to, unsigned toLength, bool tcp) {
    // The copy is enciphered, leaving the handler's Answer unchanged.
    Bytes packet = a.packet;
    if (a.encipher) {
        cipher_.Encipher(packet.data(), packet.size());
    }
    // Over TCP only `packet` goes out, and strangerFirst is ignored; MSG_NOSIGNAL turns a client
    // that has already closed into a failed send instead of SIGPIPE.
    if (tcp) {
        ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
        return;
    }
    if (!a.strangerFirst.empty()) {
        Bytes stranger = a.strangerFirst;
        cipher_.Encipher(stranger.data(), stranger.size());
        ::sendto(stranger_, stranger.data(), stranger.size(), 0, static_cast<const sockaddr*>(to),
                 toLength);
    }
    if (!packet.empty()) {
        ::sendto(fd, packet.data(), packet.size(), 0, static_cast<const sockaddr*>(to), toLength);
    }
}

void FakeService::Serve() {
    for (;;) {
        // poll ignores the -1 descriptor of a protocol left out.
        pollfd p[3] = {{stop_[0], POLLIN, 0}, {tcp_, POLLIN, 0}, {udp_, POLLIN, 0}};
        if (::poll(p, 3, -1) <= 0 || p[0].revents != 0) {
            return;
        }
        Answer a;
        // TCP is served first; a UDP datagram that is ready at the same time is read on the next
        // round.
        if (p[1].revents != 0) {
            const int c = ::accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC);
            // The request length follows from its command; read until it is whole.
            std::uint8_t buffer[keyservice::kMaxPacket];
            std::size_t have = 0;
            pollfd in{c, POLLIN, 0};
            // Each wait lasts at most a second. Reading stops when the buffer is full, the peer
            // closes, it goes silent, or the header plus the payload its command implies has
            // arrived. The command comes from a deciphered copy of the first 32 bytes, at offset
            // 20.
            while (have<sizeof buffer&& ::poll(&in, 1, 1000)> 0) {
                const ssize_t got = ::recv(c, buffer + have, sizeof buffer - have, 0);
                if (got <= 0) {
                    break;
                }
                have += static_cast<std::size_t>(got);
                if (have >= 32) {
                    std::uint8_t head[32];
                    std::memcpy(head, buffer, 32);
                    cipher_.Decipher(head, 32);
                    if (have >= keyservice::kHeaderLength + keyservice::RequestPayloadLength(
                                                                keyservice::ReadBe32(head + 20))) {
                        break;
                    }
                }
            }
            a = Record(Bytes(buffer, buffer + have), true);
            // An empty answer closes the connection without a reply.
            if (!a.packet.empty()) {
                Send(c, a, nullptr, 0, true);
            }
            ::close(c);
        } else {
            std::uint8_t buffer[keyservice::kMaxPacket];
            sockaddr_in from{};
            socklen_t n = sizeof from;
            const ssize_t got =
                ::recvfrom(udp_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
            if (got < 0) {
                continue;
            }
            a = Record(Bytes(buffer, buffer + got), false, ntohs(from.sin_port));
            Send(udp_, a, &from, n, false);
        }
    }
}

Answer FakeService::Record(Bytes wire, bool tcp, std::uint16_t port) {
    Received r;
    r.wire = std::move(wire);
    r.plain = r.wire;
    cipher_.Decipher(r.plain.data(), r.plain.size());
    // Shorter requests keep command 0.
    if (r.plain.size() >= 24) {
        r.command = keyservice::ReadBe32(&r.plain[20]);
    }
    r.tcp = tcp;
    r.port = port;
    {
        std::lock_guard l(lock_);
        requests_.push_back(r);
    }
    return handler_(r);
}

std::uint16_t UnusedLoopbackPort() {
    // A port the system has just handed out and taken back.
    const int fd = Bound(SOCK_DGRAM);
    const std::uint16_t port = PortOf(fd);
    ::close(fd);
    return port;
}

// TimeOut=1 and SearchFlag=1 are fixed. For example, ClientConfig(4000, 0) gives bUsedTCP=1,
// bUsedUDP=0, TcpPort=4000, UdpPort=0 and SearchList=127.0.0.1.
std::string ClientConfig(std::uint16_t tcpPort, std::uint16_t udpPort, int useTcp, int useUdp,
                         const std::string& searchList) {
    return "[Common]\nTimeOut=1\nSearchFlag=1\n[TCPUDP]\nbUsedTCP=" + std::to_string(useTcp) +
           "\nbUsedUDP=" + std::to_string(useUdp) + "\nTcpPort=" + std::to_string(tcpPort) +
           "\nUdpPort=" + std::to_string(udpPort) + "\nSearchList=" + searchList + "\n";
}

TempDir::TempDir() {
    // mkdtemp fills in the X's of this writable buffer, and path_ copies the result.
    char t[] = "/tmp/keyclient-test-XXXXXX";
    path_ = ::mkdtemp(t);
}

TempDir::~TempDir() {
    std::filesystem::remove_all(path_);
}

void TempDir::Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "/" + name) << text;
}

ConfigInUse::ConfigInUse(const std::string& text) {
    // The file exists before the library is pointed at it.
    dir_.Write("clicfg.ini", text);
    UseConfigFile(Path());
}

ConfigInUse::~ConfigInUse() {
    UseConfigFile("");
}

}  // namespace keyclient::test
