// ExecuteFile round trips against deviceserver-sim compared with a bare
// request/reply loop of the same bytes over loopback TCP, the time
// EnumDevices spends beyond its one-second discovery wait, and
// `trelvikctl run` of 1,000 lines against 1,000 bare round trips and one
// connection sequence.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deviceapi/orvik4.h"
#include "peers/deviceserver/sim_process.h"
#include "platform/process_info.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kInputBytes = 16;
// What ExecuteFile("ECHO", 16 bytes) sends and what the server answers.
constexpr std::size_t kRequestBytes = 12 + 4 + 4 + 4 + 4 + 4 + kInputBytes + 4 + 4 + 4 + 4 + 8;
constexpr std::size_t kReplyBytes = 12 + 4 + 4 + 4 + 8 + 4 + kInputBytes + 4 + 4 + 8;

deviceserver::SimProcess standIn;
deviceapi::DeviceContext openedDevice{};
int bareSocket = -1;
pid_t barePeer = -1;

void WriteConfig(std::uint16_t udp, std::uint16_t tcp) {
    std::ofstream("qv7cli.ini") << "[NET_CONFIG]\nHOSTADDR=127.0.0.1\nUDPPORT=" << udp
                                << "\nTCPPORT=" << tcp << "\n";
}

bool ReadAll(int handle, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::recv(handle, buffer + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void NoDelay(int handle) {
    const int on = 1;
    ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A child process that answers every request of kRequestBytes with
// kReplyBytes, as the stand-in does, without any protocol work: the fastest
// honest loop, both ends with TCP_NODELAY as the client and the stand-in.
bool StartBarePeer(int* socket, pid_t* peer) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    *peer = ::fork();
    if (*peer == 0) {
        const int connection = ::accept(listener, nullptr, nullptr);
        NoDelay(connection);
        char request[kRequestBytes];
        char reply[kReplyBytes] = {1};
        while (ReadAll(connection, request, sizeof request)) {
            ::send(connection, reply, sizeof reply, MSG_NOSIGNAL);
        }
        ::_exit(0);
    }
    *socket = ::socket(AF_INET, SOCK_STREAM, 0);
    NoDelay(*socket);
    const bool connected =
        ::connect(*socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(listener);
    return connected;
}

void ExecuteOnce() {
    std::uint8_t input[kInputBytes] = {1, 2, 3};
    std::uint8_t output[512];
    std::uint32_t length = 0;
    if (deviceapi::ExecuteFile(&openedDevice, "ECHO", input, sizeof input, output, sizeof output,
                               &length) != deviceapi::kDeviceOk) {
        std::fprintf(stderr, "ExecuteFile failed\n");
        std::exit(1);
    }
}

void BareOnce() {
    char request[kRequestBytes] = {1};
    char reply[kReplyBytes];
    ::send(bareSocket, request, sizeof request, MSG_NOSIGNAL);
    if (!ReadAll(bareSocket, reply, sizeof reply)) {
        std::fprintf(stderr, "bare peer failed\n");
        std::exit(1);
    }
}

void BM_ExecuteFile(benchmark::State& state) {
    for (auto _ : state)
        ExecuteOnce();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExecuteFile)->UseRealTime();

void BM_BareLoopbackRoundTrip(benchmark::State& state) {
    for (auto _ : state)
        BareOnce();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareLoopbackRoundTrip)->UseRealTime();

double RoundTripsPerSecond(void (*once)(), int count) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        once();
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

// Alternating batches, so that load from elsewhere on the machine hits both
// sides alike; each side's best batch, the one least disturbed by others.
double ExecuteRatio() {
    double execute = 0, bare = 0;
    for (int round = 0; round < 100; ++round) {
        execute = std::max(execute, RoundTripsPerSecond(ExecuteOnce, 300));
        bare = std::max(bare, RoundTripsPerSecond(BareOnce, 300));
    }
    return execute / bare;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The connection sequence as trelvikctl runs it: size query, enumeration,
// open, and the close at the end; the best of twenty.
double ConnectionSequenceSeconds() {
    WriteConfig(1, standIn.TcpPort());
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        std::uint32_t size = 0;
        deviceapi::EnumDevices(nullptr, &size);
        std::vector<deviceapi::DeviceContext> records(size / sizeof(deviceapi::DeviceContext));
        if (deviceapi::EnumDevices(records.data(), &size) != deviceapi::kDeviceOk ||
            deviceapi::OpenDevice(&records[0]) != deviceapi::kDeviceOk) {
            std::fprintf(stderr, "connection sequence failed\n");
            std::exit(1);
        }
        deviceapi::CloseDevice(&records[0]);
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

// `trelvikctl run` of a 1,000-line script of 16-byte echoes, the same
// messages as above, from the program's start to its end, against 1,000 bare
// round trips timed alike: alternating, the best of fifteen of each.
struct ScriptTimes {
    double run = 1e9;
    double bare = 1e9;
};

ScriptTimes RunScriptSeconds() {
    {
        std::ofstream script("script.txt");
        for (int i = 0; i < 1000; ++i)
            script << "ECHO 0102030405060708090A0B0C0D0E0F10\n";
    }
    const std::string program = platform::ExecutableDirectory() + "/trelvikctl";
    ScriptTimes best;
    for (int i = 0; i < 15; ++i) {
        best.bare = std::min(best.bare, 1000.0 / RoundTripsPerSecond(BareOnce, 1000));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "run.out",
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string run = "run", script = "script.txt";
        char* argv[] = {const_cast<char*>(program.c_str()), run.data(), script.data(), nullptr};
        pid_t pid = 0;
        int status = -1;
        const auto start = Clock::now();
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0)
            ::waitpid(pid, &status, 0);
        const double seconds = SecondsSince(start);
        posix_spawn_file_actions_destroy(&actions);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "trelvikctl run failed\n");
            std::exit(1);
        }
        best.run = std::min(best.run, seconds);
    }
    return best;
}

// EnumDevices by discovery with one server, minus the one second that the
// collection waits after the last reply; the best of three.
double EnumerationOverheadMs() {
    WriteConfig(standIn.UdpPort(), 0);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        deviceapi::DeviceContext records[4];
        std::uint32_t size = sizeof records;
        const auto start = Clock::now();
        const std::uint32_t result = deviceapi::EnumDevices(records, &size);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (result != deviceapi::kDeviceOk) {
            std::fprintf(stderr, "EnumDevices failed with %u\n", result);
            std::exit(1);
        }
        best = std::min(best, ms - 1000.0);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("bench-deviceapi-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);

    std::string error;
    if (!StartBarePeer(&bareSocket, &barePeer) ||
        !standIn.Start(deviceserver::DemoScenarioFile(NETKEY_SOURCE_DIR), &error, true)) {
        std::fprintf(stderr, "cannot start the peers: %s\n", error.c_str());
        return 1;
    }
    WriteConfig(1, standIn.TcpPort());
    std::vector<deviceapi::DeviceContext> records(2);  // the demo's two devices
    std::uint32_t size = static_cast<std::uint32_t>(records.size() * sizeof records[0]);
    if (deviceapi::EnumDevices(records.data(), &size) != deviceapi::kDeviceOk ||
        deviceapi::OpenDevice(&records[0]) != deviceapi::kDeviceOk) {
        std::fprintf(stderr, "cannot open the stand-in's device\n");
        return 1;
    }
    openedDevice = records[0];

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double ratio = ExecuteRatio();
    deviceapi::CloseDevice(&openedDevice);
    const double sequence = ConnectionSequenceSeconds();
    const ScriptTimes script = RunScriptSeconds();
    const double scriptRatio = script.run / (script.bare + sequence);
    const double overhead = EnumerationOverheadMs();
    standIn.Stop();
    ::close(bareSocket);
    ::waitpid(barePeer, nullptr, 0);
    std::filesystem::current_path(work.parent_path());
    std::filesystem::remove_all(work);

    std::printf(
        "ratio=%.2f (target >= 0.90)  ExecuteFile round trips / bare loopback round trips\n",
        ratio);
    std::printf(
        "run_ratio=%.2f (target <= 1.5)  trelvikctl run of 1,000 lines %.1f ms / (1,000 bare "
        "round trips %.1f ms + one connection sequence %.2f ms)\n",
        scriptRatio, script.run * 1e3, script.bare * 1e3, sequence * 1e3);
    std::printf("enum_overhead_ms=%.1f (target < 20)  EnumDevices with one server minus 1 s\n",
                overhead);
    return 0;
}
