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
#include <string_view>
#include <thread>
#include <vector>

#include "peers/deviceserver/sim_process.h"

namespace deviceapi::test {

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
    bool Started() const { return process_.UdpPort() != 0; }
    std::uint16_t UdpPort() const { return process_.UdpPort(); }
    std::uint16_t TcpPort() const { return process_.TcpPort(); }
    void Stop() { process_.Stop(); }

private:
    deviceserver::SimProcess process_;
};

std::string DemoScenario();

// A socket bound on 127.0.0.1 (or another address of the loopback network)
// at a free port, listening when a stream.
int BindLoopback(int type, std::uint16_t* port, const char* address = "127.0.0.1");
// A loopback TCP port where nobody listens.
std::uint16_t ClosedLoopbackPort();

// A server that never answers: a listener with the shortest queue that
// never accepts. A connect to it completes in that queue, and the request
// sent there is never read; once Fill() has filled the queue, connects get
// no answer at all.
class StallingListener {
public:
    StallingListener();
    ~StallingListener();
    StallingListener(const StallingListener&) = delete;
    StallingListener& operator=(const StallingListener&) = delete;
    std::uint16_t Port() const { return port_; }
    int Handle() const { return handle_; }
    void Fill();

private:
    int handle_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

// The wire as the tests read and write it, by the offsets of the protocol
// rather than with the library's code: a 12-byte header (version at 0,
// command at 2, length L at 4, item count at 8; little-endian), then items
// of a 4-byte length and their bytes.
using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kEnumerateCommand = 10;
inline constexpr std::uint16_t kOpenCommand = 20;
inline constexpr std::uint16_t kExecuteCommand = 60;
inline constexpr std::uint16_t kCloseCommand = 70;
inline constexpr std::size_t kMaxMessage = 1024;

// Bytes written as hexadecimal digits, blanks between them ignored.
Bytes FromHex(std::string_view digits);
Bytes U32(std::uint32_t value);
void PutU32(Bytes* message, std::size_t offset, std::uint32_t value);
std::uint16_t Command(const Bytes& message);
// Item `number` (from 1) of a message; nothing when it is not there whole.
std::optional<Bytes> Item(const Bytes& message, std::uint32_t number);

// Builds a reply of the given items (each item's bytes as they are).
Bytes Reply(const std::vector<Bytes>& items);

// The raw bytes a scripted peer answers with; nothing closes the connection
// unless `thenClose` says so.
struct Answer {
    Answer(Bytes b, bool close = false) : bytes(std::move(b)), thenClose(close) {}
    Bytes bytes;
    bool thenClose;
};
using Script = std::function<std::optional<Answer>(const Bytes& request)>;

// A TCP peer on 127.0.0.1 (or `address`) that answers every request of every
// connection with its script, one connection at a time, until destroyed.
class ScriptedServer {
public:
    explicit ScriptedServer(Script script, const char* address = "127.0.0.1");
    ~ScriptedServer();
    std::uint16_t Port() const { return port_; }
    int Requests() const { return requests_.load(); }
    std::vector<Bytes> Received() const;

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
    std::uint16_t Port() const { return port_; }
    std::vector<Bytes> Received() const;

private:
    void Run();
    std::vector<std::uint16_t> tcpPorts_;
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Bytes> received_;
    std::thread thread_;
};

}  // namespace deviceapi::test
