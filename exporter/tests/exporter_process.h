#pragma once
// Starts kestrin-exporter (found beside the calling program) for tests,
// waits until it listens and stops it again.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace exporter::test {

class ExporterProcess {
public:
    // `arguments` follow the program name; the test chooses the listen
    // address (port 0 for a free one).
    explicit ExporterProcess(const std::vector<std::string>& arguments);
    ~ExporterProcess();  // SIGTERM, then waits for it
    ExporterProcess(const ExporterProcess&) = delete;
    ExporterProcess& operator=(const ExporterProcess&) = delete;

    // True once it said where it listens.
    bool Listening() const { return port_ != 0; }
    std::uint16_t Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // Everything it has logged so far.
    std::string Log() const;

    // Sends SIGTERM and waits up to `wait` for the process to end: its exit
    // status, or -1 when it did not end in time (it is then killed) or ended
    // by a signal. `took` receives how long it took to end.
    int Terminate(std::chrono::milliseconds wait, std::chrono::milliseconds* took = nullptr);

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string logPath_;
};

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output and error
};
// Runs kestrin-exporter to its end, for options it refuses.
ProgramRun RunExporter(const std::string& arguments);

}  // namespace exporter::test
