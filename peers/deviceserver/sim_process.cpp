/*
 * Runs deviceserver-sim as a child process with both ports set to 0 and reads its first standard
 * output line, "ready udp=N tcp=N", to learn the ports it bound. Start stops any earlier child
 * first, so one SimProcess holds at most one child; Stop, also run by the destructor, ends it and
 * clears the ports. The port accessors are meaningful only after Start returned true.
 */
#include "peers/deviceserver/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/process_info.h"

// The caller's environment, passed unchanged to the child.
extern char** environ;

namespace deviceserver {

bool SimProcess::Start(const std::string& scenario, std::string* error, bool quiet,
                       const std::string& logFile) {
    // Starting again replaces a running child.
    Stop();
    const std::string program = platform::ExecutableDirectory() + "/deviceserver-sim";
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child except the write end duplicated onto its
    // standard output.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Standard error is discarded, or written to logFile, truncated, with mode 0600.
    if (logFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Port 0 lets the child bind any free port; it reports the ones it got in its ready line.
    std::vector<std::string> args = {program, "--scenario", scenario, "--discovery-port",
                                     "0",     "--tcp-port", "0"};
    if (quiet)
        args.push_back("--quiet");
    // The pointers refer into args, which outlives the spawn.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        // Resetting pid_ keeps Stop and the destructor from acting on the failed spawn.
        pid_ = -1;
        ::close(out[0]);
        *error = "cannot start " + program;
        return false;
    }
    std::string line;
    char c = 0;
    pollfd entry{out[0], POLLIN, 0};
    // Reads one byte at a time until newline, end of file or error; the 5000 ms limit applies to
    // each byte's poll, not to the whole line.
    while (::poll(&entry, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    unsigned udp = 0, tcp = 0;
    // Both numbers must parse; otherwise the child, which may still be running, is stopped.
    if (std::sscanf(line.c_str(), "ready udp=%u tcp=%u", &udp, &tcp) != 2) {
        *error = "deviceserver-sim did not get ready: " + line;
        Stop();
        return false;
    }
    udp_ = static_cast<std::uint16_t>(udp);
    tcp_ = static_cast<std::uint16_t>(tcp);
    return true;
}

void SimProcess::Stop() {
    // pid_ is -1 when there is no child, so repeated calls do nothing.
    if (pid_ <= 0)
        return;
    // A stand-in that does not stop within two seconds is killed, so that
    // no test waits for it.
    platform::StopChildProcess(pid_, std::chrono::seconds(2));
    pid_ = -1;
    udp_ = tcp_ = 0;
}

// Only builds the path; whether the file exists is not checked.
std::string DemoScenarioFile(const std::string& sourceDir) {
    return sourceDir + "/peers/deviceserver/scenarios/demo.ini";
}

}  // namespace deviceserver
