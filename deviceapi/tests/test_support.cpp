#include "deviceapi/tests/test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "deviceapi/common/debug_log.h"

namespace deviceapi::testing {
namespace {

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool Readable(int handle, int ms) {
    pollfd entry{handle, POLLIN, 0};
    return ::poll(&entry, 1, ms) > 0;
}

}  // namespace

int BindLoopback(int type, std::uint16_t* port) {
    const int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (type == SOCK_STREAM && ::listen(handle, 32) != 0) ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "cannot bind a loopback socket";
    }
    *port = ntohs(address.sin_port);
    return handle;
}

std::uint16_t ClosedLoopbackPort() {
    std::uint16_t port = 0;
    ::close(BindLoopback(SOCK_STREAM, &port));
    return port;
}

void WorkDirTest::SetUp() {
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/deviceapi-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    ResetTrace(0, 0);  // off unless a test switches it on
}

void WorkDirTest::TearDown() {
    ResetTrace(0, 0);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
}

void WorkDirTest::WriteConfig(std::uint32_t udpPort, std::uint32_t tcpPort,
                              const std::string& extra) const {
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

Bytes U32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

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
    const Bytes length = U32(items.empty() ? 0 : itemBytes + 8);
    const Bytes count = U32(static_cast<std::uint32_t>(items.size()));
    std::copy(length.begin(), length.end(), message.begin() + 4);
    std::copy(count.begin(), count.end(), message.begin() + 8);
    return message;
}

ScriptedServer::ScriptedServer(Script script) : script_(std::move(script)) {
    listener_ = BindLoopback(SOCK_STREAM, &port_);
    thread_ = std::thread(&ScriptedServer::Run, this);
}

ScriptedServer::~ScriptedServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

std::vector<Bytes> ScriptedServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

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
            auto request = std::make_unique<DeviceMessage>();
            std::memset(request->bytes, 0, kMessageSize);
            const ssize_t n = ::recv(connection, request->bytes, kMessageSize, 0);
            if (n <= 0)
                break;
            {
                std::lock_guard lock(mutex_);
                received_.emplace_back(request->bytes, request->bytes + n);
            }
            ++requests_;
            const std::optional<Answer> reply = script_(*request, static_cast<std::size_t>(n));
            if (!reply) {
                // Reset rather than close, so that the client sees a failure.
                const linger hard{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                open = false;
            } else {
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

void ScriptedDiscovery::Run() {
    while (!stop_) {
        if (!Readable(socket_, 20))
            continue;
        std::uint8_t request[kMessageSize];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        if (::recvfrom(socket_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from),
                       &length) < 0) {
            continue;
        }
        for (std::uint16_t port : tcpPorts_) {
            const Bytes reply = Reply(
                {U32(0), {static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(port >> 8)}});
            ::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     length);
        }
    }
}

}  // namespace deviceapi::testing
