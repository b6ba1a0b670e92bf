#pragma once
// Starts keyservice-sim (found beside the calling program) for tests and
// benchmarks, waits for its ready line and stops it again.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace keyservice {

class SimProcess {
public:
    // `arguments` follow the program name, e.g. {"--scenario", path, "--port", "0"}.
    // `prefix` runs it through another program first (e.g. ip netns exec NAME).
    explicit SimProcess(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& prefix = {});
    ~SimProcess();  // SIGTERM (and SIGCONT, should a test have stopped it), then waits for it
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Ready() const { return ready_; }
    pid_t Pid() const { return pid_; }
    std::uint16_t TcpPort() const { return tcpPort_; }
    std::uint16_t UdpPort() const { return udpPort_; }
    // Everything it has logged so far.
    std::string Log() const;
    // Restarts the key service in the running stand-in (SIGHUP): every key
    // gets a new handle. Returns once it says so, false when it did not
    // within 5 seconds.
    bool Restart();
    // A clicfg.ini that sends every request over TCP to this stand-in.
    std::string ClientConfig(unsigned timeOutSeconds = 2) const;

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    std::uint16_t tcpPort_ = 0;
    std::uint16_t udpPort_ = 0;
    std::string logPath_;
};

}  // namespace keyservice
