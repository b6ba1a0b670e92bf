#include "peers/keyservice/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/process_info.h"

extern char** environ;

namespace keyservice {

namespace {
constexpr int kReadyWaitMs = 10'000;
}

SimProcess::SimProcess(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& prefix) {
    char logTemplate[] = "/tmp/keyservice-sim-log-XXXXXX";
    const int logFd = ::mkstemp(logTemplate);
    logPath_ = logTemplate;
    int out[2];
    if (logFd < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> all = prefix;
    all.push_back(platform::ExecutableDirectory() + "/keyservice-sim");
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
    const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(logFd);
    if (rc != 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, kReadyWaitMs) > 0) {
        char buffer[128];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    unsigned tcp = 0;
    unsigned udp = 0;
    ready_ = std::sscanf(line.c_str(), "ready tcp=%u udp=%u", &tcp, &udp) == 2;
    tcpPort_ = static_cast<std::uint16_t>(tcp);
    udpPort_ = static_cast<std::uint16_t>(udp);
}

SimProcess::~SimProcess() {
    // A stand-in that does not stop within five seconds is killed, so that
    // no test waits for it.
    if (pid_ > 0 && !platform::StopChildProcess(pid_, std::chrono::seconds(5)))
        std::fprintf(stderr, "keyservice-sim %d did not stop: killed\n", pid_);
    ::unlink(logPath_.c_str());
}

std::string SimProcess::Log() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SimProcess::Restart() {
    const auto restarts = [this] {
        const std::string log = Log();
        std::size_t count = 0;
        for (auto at = log.find("restarted:"); at != std::string::npos;
             at = log.find("restarted:", at + 1)) {
            ++count;
        }
        return count;
    };
    const std::size_t before = restarts();
    if (pid_ <= 0 || ::kill(pid_, SIGHUP) != 0) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (restarts() == before) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string SimProcess::ClientConfig(unsigned timeOutSeconds) const {
    return "[Common]\nTimeOut=" + std::to_string(timeOutSeconds) +
           "\nSearchFlag=1\n[TCPUDP]\nbUsedTCP=1\nbUsedUDP=0\nTcpPort=" + std::to_string(tcpPort_) +
           "\nSearchList=127.0.0.1\n";
}

}  // namespace keyservice
