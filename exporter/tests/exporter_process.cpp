/*
 * Runs kestrin-exporter from the test binary's own folder as a child process whose standard error
 * goes to a temporary log file. The constructor spawns it and polls that log until the "listening
 * on" line gives the port, so a test can ask for port 0 and still learn the real one. Log rereads
 * the whole file on each call. Terminate and the destructor share pid_, which is set to -1 once
 * the child is reaped, so the child is stopped only once. RunExporter instead runs the program to
 * its end through a shell pipe and keeps everything it prints.
 */
#include "exporter/tests/exporter_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/process_info.h"

extern char** environ;

namespace exporter::test {
namespace {

constexpr auto kListenWait = std::chrono::seconds(10);
// Prefix of the log line that announces the address; the port is read from the text after the
// first colon that follows it.
constexpr char kListening[] = "kestrin-exporter: listening on ";

std::string Program() {
    return platform::ExecutableDirectory() + "/kestrin-exporter";
}

}  // namespace

ExporterProcess::ExporterProcess(const std::vector<std::string>& arguments) {
    // mkstemp replaces the XXXXXX in place, so logTemplate holds the real path afterwards. On
    // failure the object keeps pid_ -1 and port 0, so Listening() is false and the destructor does
    // nothing.
    char logTemplate[] = "/tmp/kestrin-exporter-log-XXXXXX";
    const int logFd = ::mkstemp(logTemplate);
    if (logFd < 0)
        return;
    logPath_ = logTemplate;
    std::vector<std::string> all{Program()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must stay alive until posix_spawn has
    // returned.
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard error goes to the log, which is where the listening line is looked for;
    // standard output stays the test's.
    posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(logFd);
    if (rc != 0) {
        pid_ = -1;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kListenWait;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = Log();
        if (const std::size_t at = log.find(kListening); at != std::string::npos) {
            const std::size_t colon = log.find(':', at + sizeof kListening - 1);
            const std::size_t end = log.find('\n', at);
            if (colon != std::string::npos && end != std::string::npos) {
                port_ =
                    static_cast<std::uint16_t>(std::stoul(log.substr(colon + 1, end - colon - 1)));
                return;
            }
        }
        // A child that exited before listening is reaped here; pid_ -1 and port 0 then tell the
        // test it never listened.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ExporterProcess::~ExporterProcess() {
    // When StopChildProcess reports false within its 5 s, the message on the test's standard error
    // says the child was killed.
    if (pid_ > 0 && !platform::StopChildProcess(pid_, std::chrono::seconds(5)))
        std::fprintf(stderr, "kestrin-exporter %d did not stop: killed\n", pid_);
    if (!logPath_.empty())
        ::unlink(logPath_.c_str());
}

std::string ExporterProcess::Log() const {
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int ExporterProcess::Terminate(std::chrono::milliseconds wait, std::chrono::milliseconds* took) {
    if (pid_ <= 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    ::kill(pid_, SIGTERM);
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child runs; polling every 5 ms keeps the wait
    // bounded by `wait`.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > wait) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (took != nullptr)
        *took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    pid_ = -1;
    // A normal exit gives its status, so a SIGTERM stop shows as 0 (kStopped); death by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramRun RunExporter(const std::string& arguments) {
    ProgramRun run;
    // 2>&1 sends standard error into the same pipe, so output holds both streams.
    FILE* pipe = ::popen((Program() + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace exporter::test
