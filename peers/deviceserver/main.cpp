// deviceserver-sim: a stand-in device server for the test console, its
// command-line twin and their tests. Answers discovery on a UDP port and the
// device protocol on a TCP port with the devices of a scenario file.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "peers/deviceserver/device_server.h"

namespace {

using deviceserver::Scenario;

// Read by the serving threads without a lock; main sets it while parsing options, before any of
// them starts.
bool quiet = false;  // set before any thread starts

// One write per line, so that lines of different threads never mix.
template <typename... Args>
void Log(const char* format, Args... args) {
    char line[256] = "deviceserver-sim: ";
    const std::size_t prefix = std::strlen(line);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // snprintf gets one byte less than the room left, keeping a byte for the newline: after the
    // 18-byte prefix it may write 236 characters plus its terminator.
    const int n = std::snprintf(line + prefix, sizeof line - prefix - 1, format, args...);
#pragma GCC diagnostic pop
    // n is the length the text would have had, so it is capped at what was written; a failed
    // format leaves just the prefix, and at most 255 bytes go out.
    std::size_t length = prefix + (n < 0 ? 0 : std::min<std::size_t>(n, sizeof line - prefix - 2));
    line[length++] = '\n';
    if (::write(STDERR_FILENO, line, length) < 0)
        return;
}

void Usage(std::FILE* out) {
    std::fputs(
        "usage: deviceserver-sim --scenario FILE [--bind ADDRESS] [--discovery-port N] "
        "[--tcp-port N] [--quiet]\n"
        "  Serves the devices of the scenario FILE, as a device server does.\n"
        "  --bind ADDRESS       the IPv4 address to listen on (default 127.0.0.1)\n"
        "  --discovery-port N   the UDP discovery port (default 7900; 0 picks a free one)\n"
        "  --tcp-port N         the TCP port of the device protocol (default any free port)\n"
        "  --quiet              logs no requests (by default each is logged on stderr)\n"
        "  --help               this text\n"
        "  Prints \"ready udp=<port> tcp=<port>\" when ready; runs until SIGTERM or SIGINT.\n"
        "Exit status: 0 stopped by a signal; 1 the ports cannot be bound; 2 wrong usage or\n"
        "a scenario that cannot be read.\n",
        out);
}

int BoundSocket(int type, const in_addr& address, std::uint16_t port, std::uint16_t* actual) {
    // SOCK_CLOEXEC is ORed into the socket type; the stream check below compares the plain type
    // the caller passed.
    const int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return -1;
    const int on = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = address;
    local.sin_port = htons(port);
    socklen_t length = sizeof local;
    // getsockname reads back the bound port, which is the one the kernel picked when port is 0; on
    // any failure the socket is closed and -1 returned.
    if (::bind(handle, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (type == SOCK_STREAM && ::listen(handle, 16) != 0) ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(handle);
        return -1;
    }
    *actual = ntohs(local.sin_port);
    return handle;
}

void ServeDiscovery(int handle, std::uint16_t tcpPort, std::uint32_t answers) {
    // The reply is encoded once, since the TCP port never changes.
    const deviceserver::Bytes reply = deviceserver::DiscoveryReply(tcpPort);
    for (;;) {
        std::uint8_t request[deviceserver::kMessageCapacity];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(handle, request, sizeof request, 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        // A failed receive is skipped and the loop waits for the next datagram.
        if (n < 0)
            continue;
        if (!quiet)
            Log("discovery request from %s:%u", inet_ntoa(from.sin_addr), ntohs(from.sin_port));
        // The same reply is sent to the sender as many times as the scenario says; 0 sends none.
        for (std::uint32_t i = 0; i < answers; ++i) {
            ::sendto(handle, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     length);
        }
    }
}

// The requests of one connection, each read whole however it was
// segmented: the 12-byte header, then the length it states. Bytes past a
// request wait for the next one, and a request that is there whole costs
// one read.
class RequestReader {
public:
    explicit RequestReader(int handle) : handle_(handle) {}

    // The next request's size, copied into `request`; 0 when the connection
    // ended or what came cannot be a request.
    std::size_t Next(std::uint8_t* request) {
        using deviceserver::kHeaderSize;
        // Only the header says how long the request is, so it is read first.
        if (!Fill(kHeaderSize))
            return 0;
        const std::size_t stated = deviceserver::StatedLength(buffer_);
        // This also keeps size within kMessageCapacity, which the caller's buffer and the room in
        // Fill rely on.
        if (stated > deviceserver::kMessageCapacity - kHeaderSize) {
            Log("request states %zu bytes, more than a message holds: connection closed", stated);
            return 0;
        }
        const std::size_t size = kHeaderSize + stated;
        if (!Fill(size))
            return 0;
        std::memcpy(request, buffer_, size);
        // Bytes past this request move to the front and wait for the next call; a request already
        // buffered needs no recv.
        std::memmove(buffer_, buffer_ + size, have_ - size);
        have_ -= size;
        return size;
    }

private:
    bool Fill(std::size_t size) {
        // Room never runs out: size is at most kMessageCapacity, so while have_ is below it at
        // least that many bytes of the double-size buffer are free.
        while (have_ < size) {
            const ssize_t n = ::recv(handle_, buffer_ + have_, sizeof buffer_ - have_, 0);
            // An interrupted recv is retried; end of stream or any other error ends the
            // connection.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            have_ += static_cast<std::size_t>(n);
        }
        return true;
    }

    int handle_;
    std::uint8_t buffer_[2 * deviceserver::kMessageCapacity];
    std::size_t have_ = 0;
};

// Sends the reply as the program's delivery says: late, in segments, or
// twice.
void SendReply(int handle, const std::uint8_t* bytes, std::size_t length,
               const deviceserver::Delivery& delivery) {
    using std::chrono::milliseconds;
    // The delay comes before any byte goes out; a zero delay returns at once.
    std::this_thread::sleep_for(milliseconds(delivery.delayMs));
    // No more segments than bytes, so each part holds at least one byte.
    const std::size_t segments = std::min<std::size_t>(delivery.segments, length);
    std::size_t sent = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(milliseconds(delivery.pauseMs));
        // Each part but the last is length / segments bytes and the last takes the rest: 10 bytes
        // in 3 segments go as 3, 3 and 4.
        const std::size_t part = i + 1 == segments ? length - sent : length / segments;
        // MSG_NOSIGNAL makes a closed peer an error return rather than SIGPIPE; a failed send
        // drops the rest, repeat included.
        if (::send(handle, bytes + sent, part, MSG_NOSIGNAL) < 0)
            return;
        sent += part;
    }
    if (delivery.repeatAfterMs) {
        // The repeat is the whole reply again in one send, its result ignored.
        std::this_thread::sleep_for(milliseconds(*delivery.repeatAfterMs));
        ::send(handle, bytes, length, MSG_NOSIGNAL);
    }
}

void ServeConnection(int handle, const Scenario* scenario, std::uint64_t seed) {
    // Each connection has its own generator, seeded by the accept thread, so threads share no
    // generator and session ids and keys differ between connections.
    std::mt19937_64 random(seed);
    deviceserver::Connection connection;
    // Segments, split replies among them, go out as they are written.
    const int on = 1;
    ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The request bytes and the reader's double-size buffer live on the heap, keeping several
    // message capacities off the thread's stack.
    auto bytes = std::make_unique<std::uint8_t[]>(deviceserver::kMessageCapacity);
    auto reader = std::make_unique<RequestReader>(handle);
    for (;;) {
        const std::size_t n = reader->Next(bytes.get());
        // 0 means the peer closed or stated an oversized request; the socket is then closed.
        if (n == 0)
            break;
        const deviceserver::Request request = deviceserver::DecodeRequest({bytes.get(), n});
        deviceserver::Delivery delivery;
        const auto reply =
            deviceserver::AnswerRequest(*scenario, &connection, request, &random, &delivery);
        if (!quiet) {
            Log("%s: %s", deviceserver::DescribeRequest(request).c_str(),
                !reply                   ? "left unanswered"
                : delivery.delayMs > 0   ? "answered late"
                : delivery.segments > 1  ? "answered in segments"
                : delivery.repeatAfterMs ? "answered twice"
                                         : "answered");
        }
        if (reply)
            SendReply(handle, reply->data(), reply->size(), delivery);
        // Only with a device open, and only after the reply has gone, so this cipher work never
        // delays that reply.
        if (connection.device != nullptr)
            deviceserver::PrepareKeystream(&connection);
    }
    ::close(handle);
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioFile, bind = "127.0.0.1";
    long discoveryPort = 7900, tcpPort = 0;
    // An option that needs a value but comes last, or any unknown argument, prints the usage and
    // exits with 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--scenario" && hasValue) {
            scenarioFile = argv[++i];
        } else if (arg == "--bind" && hasValue) {
            bind = argv[++i];
        } else if (arg == "--discovery-port" && hasValue) {
            // Text that is not a number parses as 0, which picks a free port; the range is checked
            // after the loop.
            discoveryPort = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--tcp-port" && hasValue) {
            tcpPort = std::strtol(argv[++i], nullptr, 10);
        } else {
            Usage(stderr);
            return 2;
        }
    }
    in_addr address{};
    // The scenario file is required, the address must be dotted IPv4 and both ports must lie in 0
    // to 65535.
    if (scenarioFile.empty() || ::inet_pton(AF_INET, bind.c_str(), &address) != 1 ||
        discoveryPort < 0 || discoveryPort > 65535 || tcpPort < 0 || tcpPort > 65535) {
        Usage(stderr);
        return 2;
    }
    std::string error;
    const auto scenario = deviceserver::LoadScenario(scenarioFile, &error);
    if (!scenario) {
        std::fprintf(stderr, "deviceserver-sim: %s\n", error.c_str());
        return 2;
    }

    // Signals are taken by sigwait below, not by the serving threads.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Blocked here, before any thread starts, so every thread inherits the mask and SIGTERM or
    // SIGINT is taken only by sigwait.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::uint16_t udpActual = 0, tcpActual = 0;
    // A TCP port of 0 lets the kernel choose; the ports actually bound come back for the ready
    // line.
    const int listener =
        BoundSocket(SOCK_STREAM, address, static_cast<std::uint16_t>(tcpPort), &tcpActual);
    const int datagram =
        BoundSocket(SOCK_DGRAM, address, static_cast<std::uint16_t>(discoveryPort), &udpActual);
    // Either socket failing exits with 1.
    if (listener < 0 || datagram < 0) {
        std::fprintf(stderr, "deviceserver-sim: cannot bind %s: %s\n", bind.c_str(),
                     std::strerror(errno));
        return 1;
    }
    Log("%zu device(s) from %s", scenario->devices.size(), scenarioFile.c_str());

    // The threads are detached and never joined; the process ends through _Exit below.
    std::thread(ServeDiscovery, datagram, tcpActual, scenario->discoveryAnswers).detach();
    // scenario is captured by reference; main never returns, so it outlives every thread that uses
    // it.
    std::thread([listener, &scenario] {
        std::random_device seeds;
        for (;;) {
            const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // Two 32-bit draws make one 64-bit seed per connection.
            const std::uint64_t seed = static_cast<std::uint64_t>(seeds()) << 32 | seeds();
            std::thread(ServeConnection, connection, &*scenario, seed).detach();
        }
    }).detach();

    // The ready line names the ports actually bound and is flushed so a reader on a pipe sees it
    // at once.
    std::printf("ready udp=%u tcp=%u\n", udpActual, tcpActual);
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    Log("stopping on signal %d", signal);
    // _Exit ends the process without running destructors or waiting for the detached threads still
    // blocked in accept or recv.
    std::_Exit(0);
}
