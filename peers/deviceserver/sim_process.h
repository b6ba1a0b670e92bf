#pragma once
// Starts deviceserver-sim from the calling program's own directory on free
// loopback ports, for tests and benchmarks.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace deviceserver {

class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // False, with the reason in *error, when it did not report ready within
    // five seconds. Quiet: no line per request on its standard error, which
    // goes to `logFile` when one is named, else nowhere.
    bool Start(const std::string& scenario, std::string* error, bool quiet = false,
               const std::string& logFile = {});
    void Stop();

    std::uint16_t UdpPort() const { return udp_; }
    std::uint16_t TcpPort() const { return tcp_; }

private:
    pid_t pid_ = -1;
    std::uint16_t udp_ = 0;
    std::uint16_t tcp_ = 0;
};

// The sample scenario of the source tree.
std::string DemoScenarioFile(const std::string& sourceDir);

}  // namespace deviceserver
