#pragma once
// Helpers of the device API tests: a working directory of their own (the API
// reads "qv7cli.ini" and writes "trace.log" there), the stand-in server as a
// child process, and small scripted peers on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deviceapi/device_message.h"
#include "peers/deviceserver/sim_process.h"

namespace deviceapi::testing {

// Changes into a fresh temporary directory for the test and back afterwards.
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes qv7cli.ini with HOSTADDR 127.0.0.1 and the given ports.
    void WriteConfig(std::uint32_t udpPort, std::uint32_t tcpPort,
                     const std::string& extra = "") const;
    std::string TraceLog() const;
    // Tracing on at level 4, as trelvikctl --trace does; the log starts empty.
    void TraceAll() const;

    std::string dir_;
    std::string previous_;
};

// deviceserver-sim started with free ports on 127.0.0.1; the demo scenario
// unless another is named.
class SimServer {
public:
    explicit SimServer(const std::string& scenario = "");
    bool started() const { return process_.udp() != 0; }
    std::uint16_t udp() const { return process_.udp(); }
    std::uint16_t tcp() const { return process_.tcp(); }
    void Stop() { process_.Stop(); }

private:
    deviceserver::SimProcess process_;
};

std::string DemoScenario();

// A socket bound on 127.0.0.1 at a free port (listening when a stream).
int BindLoopback(int type, std::uint16_t* port);
// A loopback TCP port where nobody listens.
std::uint16_t ClosedLoopbackPort();

// The raw bytes a scripted peer answers with; nothing closes the connection
// unless `thenClose` says so.
using Bytes = std::vector<std::uint8_t>;
struct Answer {
    Answer(Bytes b, bool close = false) : bytes(std::move(b)), thenClose(close) {}
    Bytes bytes;
    bool thenClose;
};
using Script = std::function<std::optional<Answer>(const DeviceMessage& request, std::size_t size)>;

// Builds a reply of the given items (each item's bytes as they are), with an
// encoder of its own rather than the client's.
Bytes Reply(const std::vector<Bytes>& items);
Bytes U32(std::uint32_t value);

// A TCP peer on 127.0.0.1 that answers every request of every connection with
// its script, one connection at a time, until destroyed.
class ScriptedServer {
public:
    explicit ScriptedServer(Script script);
    ~ScriptedServer();
    std::uint16_t port() const { return port_; }
    int requests() const { return requests_.load(); }
    std::vector<Bytes> received() const;

private:
    void Run();
    Script script_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::vector<Bytes> received_;
    std::thread thread_;
};

// A UDP peer on 127.0.0.1 that answers each discovery datagram with one
// reply per listed TCP port.
class ScriptedDiscovery {
public:
    explicit ScriptedDiscovery(std::vector<std::uint16_t> tcpPorts);
    ~ScriptedDiscovery();
    std::uint16_t port() const { return port_; }

private:
    void Run();
    std::vector<std::uint16_t> tcpPorts_;
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace deviceapi::testing
