/*
 * Provides the helpers of the device API tests: loopback sockets at free ports, a listener whose
 * queue can be filled so that connects hang, a temporary working directory per test for qv7cli.ini
 * and trace.log, little-endian wire builders and readers, and two scripted peers. Each peer runs
 * one thread that polls its socket every 20 ms, records each request under a mutex for Received()
 * to copy, and checks an atomic stop flag. The destructors set that flag and join the thread
 * before closing the socket, so the thread never polls a closed handle.
 */
#include "deviceapi/tests/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "deviceapi/common/debug_log.h"
#include "peers/deviceserver/hex_bytes.h"

namespace deviceapi::test {
namespace {

// Port and address are in network byte order; port 0 makes bind pick a free port.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// False on time-out or error; the short waits let the loops recheck their stop flag.
bool Readable(int handle, int ms) {
    pollfd entry{handle, POLLIN, 0};
    return ::poll(&entry, 1, ms) > 0;
}

}  // namespace

// inet_pton replaces the loopback address with `at`; getsockname then reads back the port that
// bind chose into *port.
int BindLoopback(int type, std::uint16_t* port, const char* at) {
    const int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    ::inet_pton(AF_INET, at, &address.sin_addr);
    socklen_t length = sizeof address;
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (type == SOCK_STREAM && ::listen(handle, 32) != 0) ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot bind a loopback socket";
    }
    *port = ntohs(address.sin_port);
    return handle;
}

// The port was free when bound, and nothing listens on it once the socket is closed.
std::uint16_t ClosedLoopbackPort() {
    std::uint16_t port = 0;
    ::close(BindLoopback(SOCK_STREAM, &port));
    return port;
}

StallingListener::StallingListener() {
    handle_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    // A backlog of 0 gives the shortest queue, and nothing ever accepts, so completed connects
    // stay queued.
    if (::bind(handle_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(handle_, 0) != 0 ||
        ::getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot make a stalling listener";
    }
    port_ = ntohs(address.sin_port);
}

StallingListener::~StallingListener() {
    for (const int filler : fillers_)
        ::close(filler);
    ::close(handle_);
}

// Each filler socket stays open in fillers_ until the destructor, so it keeps its place in the
// queue.
void StallingListener::Fill() {
    const sockaddr_in self = Loopback(port_);
    for (int i = 0; i < 16; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        fillers_.push_back(filler);
        if (::connect(filler, reinterpret_cast<const sockaddr*>(&self), sizeof self) == 0)
            continue;
        pollfd entry{filler, POLLOUT, 0};
        // errno is only read after connect failed, since an immediate success continues. A connect
        // that does not turn writable within 200 ms means the queue is full.
        if (errno != EINPROGRESS || ::poll(&entry, 1, 200) == 0)
            return;  // this one is not answered: the queue is full
    }
    ADD_FAILURE() << "the listener's queue never filled";
}

// mkdtemp replaces the XXXXXX in place, so `pattern` then holds the new directory's name.
void WorkDirTest::SetUp() {
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/deviceapi-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    ResetTrace(0, 0);  // off unless a test switches it on
}

// Undoes SetUp in reverse order: tracing back to its reset state, the old directory again, then
// the temporary one removed.
void WorkDirTest::TearDown() {
    ResetTrace(0, 0);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
}

void WorkDirTest::WriteConfig(std::uint32_t udpPort, std::uint32_t tcpPort,
                              const std::string& extra) const {
    // `extra` is written verbatim after the TCPPORT line, so it can add keys to the same section.
    std::ofstream out(dir_ + "/qv7cli.ini");
    out << "[NET_CONFIG]\nHOSTADDR=127.0.0.1\nUDPPORT=" << udpPort << "\nTCPPORT=" << tcpPort
        << "\n"
        << extra;
}

std::string WorkDirTest::TraceLog() const {
    std::ifstream in(dir_ + "/trace.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Removing the old log first means a search of TraceLog() finds only what was traced after this
// call.
void WorkDirTest::TraceAll() const {
    std::filesystem::remove(dir_ + "/trace.log");
    SetTraceEnabled(1);
    SetTraceLevel(kTraceDetail);
}

std::string DemoScenario() {
    return deviceserver::DemoScenarioFile(NETKEY_SOURCE_DIR);
}

SimServer::SimServer(const std::string& scenario) {
    std::string error;
    if (!process_.Start(scenario.empty() ? DemoScenario() : scenario, &error)) {
        ADD_FAILURE() << error;
    }
}

Bytes FromHex(std::string_view digits) {
    return deviceserver::HexBytes(digits).value();
}

// Little-endian: 0x6A86 gives 86 6A 00 00.
Bytes U32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

void PutU32(Bytes* message, std::size_t offset, std::uint32_t value) {
    const Bytes bytes = U32(value);
    std::copy(bytes.begin(), bytes.end(), message->begin() + static_cast<std::ptrdiff_t>(offset));
}

namespace {

std::uint32_t GetU32(const Bytes& message, std::size_t offset) {
    return std::uint32_t{message[offset]} | std::uint32_t{message[offset + 1]} << 8 |
           std::uint32_t{message[offset + 2]} << 16 | std::uint32_t{message[offset + 3]} << 24;
}

}  // namespace

// A message shorter than 4 bytes gives 0, which matches no command constant.
std::uint16_t Command(const Bytes& message) {
    return message.size() < 4 ? 0 : static_cast<std::uint16_t>(message[2] | message[3] << 8);
}

// Items are walked in order from offset 12. A number of 0, one above the header's count, or any
// item whose stated length runs past the end gives nothing. Example: in an execute request, item 1
// is the length 04000000 at offset 12 followed by 01020304.
std::optional<Bytes> Item(const Bytes& message, std::uint32_t number) {
    if (message.size() < 12 || number == 0 || number > GetU32(message, 8))
        return std::nullopt;
    std::size_t at = 12;
    for (std::uint32_t i = 1;; ++i) {
        // `at` never passes the size, since each step only advances over bytes checked to be
        // there.
        if (message.size() - at < 4)
            return std::nullopt;
        const std::uint32_t length = GetU32(message, at);
        if (length > message.size() - at - 4)
            return std::nullopt;
        if (i == number)
            return Bytes(message.begin() + static_cast<std::ptrdiff_t>(at + 4),
                         message.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        at += 4 + length;
    }
}

// Example: Reply({U32(0)}) is 12 header bytes, 4 of length, 4 of status and 8 zeros, 28 bytes in
// all. It states L = 8 + 8 = 16 and a count of 1. No items give only the header, with L and count
// 0.
Bytes Reply(const std::vector<Bytes>& items) {
    Bytes message(12, 0);
    message[0] = 1;
    std::uint32_t itemBytes = 0;
    for (const Bytes& item : items) {
        const Bytes length = U32(static_cast<std::uint32_t>(item.size()));
        message.insert(message.end(), length.begin(), length.end());
        message.insert(message.end(), item.begin(), item.end());
        itemBytes += 4 + static_cast<std::uint32_t>(item.size());
    }
    // The stated length counts 8 closing zero bytes, which are sent too.
    if (!items.empty())
        message.insert(message.end(), 8, 0);
    PutU32(&message, 4, items.empty() ? 0 : itemBytes + 8);
    PutU32(&message, 8, static_cast<std::uint32_t>(items.size()));
    return message;
}

// The socket is bound before the thread starts, so Port() is valid as soon as the constructor
// returns.
ScriptedServer::ScriptedServer(Script script, const char* address) : script_(std::move(script)) {
    listener_ = BindLoopback(SOCK_STREAM, &port_, address);
    thread_ = std::thread(&ScriptedServer::Run, this);
}

ScriptedServer::~ScriptedServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::vector<Bytes> ScriptedServer::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// The bytes of each recv, up to kMaxMessage, count as one request and are answered at once.
void ScriptedServer::Run() {
    while (!stop_) {
        if (!Readable(listener_, 20))
            continue;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            continue;
        bool open = true;
        while (open && !stop_) {
            if (!Readable(connection, 20))
                continue;
            Bytes request(kMaxMessage);
            const ssize_t n = ::recv(connection, request.data(), request.size(), 0);
            // Zero or less means the client closed the connection or recv failed; the loop goes
            // back to accept.
            if (n <= 0)
                break;
            request.resize(static_cast<std::size_t>(n));
            {
                std::lock_guard lock(mutex_);
                received_.push_back(request);
            }
            // The count rises before the script runs, so Requests() includes a request the script
            // refuses.
            ++requests_;
            const std::optional<Answer> reply = script_(request);
            // No answer: SO_LINGER with a zero time-out makes the close below send a reset.
            if (!reply) {
                // Reset rather than close, so that the client sees a failure.
                const linger hard{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                open = false;
            } else {
                // An empty answer sends nothing and leaves the connection open unless thenClose is
                // set.
                if (!reply->bytes.empty())
                    ::send(connection, reply->bytes.data(), reply->bytes.size(), MSG_NOSIGNAL);
                open = !reply->thenClose;
            }
        }
        ::close(connection);
    }
}

ScriptedDiscovery::ScriptedDiscovery(std::vector<std::uint16_t> tcpPorts)
    : tcpPorts_(std::move(tcpPorts)) {
    socket_ = BindLoopback(SOCK_DGRAM, &port_);
    thread_ = std::thread(&ScriptedDiscovery::Run, this);
}

ScriptedDiscovery::~ScriptedDiscovery() {
    stop_ = true;
    thread_.join();
    ::close(socket_);
}

std::vector<Bytes> ScriptedDiscovery::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Each datagram is answered with one reply per listed port, sent to the sender's address. A reply
// holds status 0 and the port as 2 little-endian bytes.
void ScriptedDiscovery::Run() {
    while (!stop_) {
        if (!Readable(socket_, 20))
            continue;
        Bytes request(kMaxMessage);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(socket_, request.data(), request.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            continue;
        request.resize(static_cast<std::size_t>(n));
        {
            std::lock_guard lock(mutex_);
            received_.push_back(request);
        }
        for (std::uint16_t port : tcpPorts_) {
            const Bytes reply = Reply(
                {U32(0), {static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8)}});
            ::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     length);
        }
    }
}

}  // namespace deviceapi::test
