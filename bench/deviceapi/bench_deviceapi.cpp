// ExecuteFile round trips against deviceserver-sim compared with a bare
// request/reply loop of the same bytes over loopback TCP, and the time
// EnumDevices spends beyond its one-second discovery wait.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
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

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kInputBytes = 16;
// What ExecuteFile("ECHO", 16 bytes) sends and what the server answers.
constexpr std::size_t kRequestBytes = 12 + 4 + 4 + 4 + 4 + 4 + kInputBytes + 4 + 4 + 4 + 4 + 8;
constexpr std::size_t kReplyBytes = 12 + 4 + 4 + 4 + 8 + 4 + kInputBytes + 4 + 4 + 8;

deviceserver::SimProcess g_sim;
deviceapi::DeviceContext g_device{};
int g_bareSocket = -1;
pid_t g_barePeer = -1;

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

// A child process that answers every request of kRequestBytes with
// kReplyBytes, as the stand-in does, without any protocol work.
bool StartBarePeer() {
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
    g_barePeer = ::fork();
    if (g_barePeer == 0) {
        const int connection = ::accept(listener, nullptr, nullptr);
        char request[kRequestBytes];
        char reply[kReplyBytes] = {1};
        while (ReadAll(connection, request, sizeof request)) {
            ::send(connection, reply, sizeof reply, MSG_NOSIGNAL);
        }
        ::_exit(0);
    }
    g_bareSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool connected =
        ::connect(g_bareSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(listener);
    return connected;
}

void ExecuteOnce() {
    std::uint8_t input[kInputBytes] = {1, 2, 3};
    std::uint8_t output[512];
    std::uint32_t length = 0;
    if (deviceapi::ExecuteFile(&g_device, "ECHO", input, sizeof input, output, sizeof output,
                               &length) != deviceapi::kDeviceOk) {
        std::fprintf(stderr, "ExecuteFile failed\n");
        std::exit(1);
    }
}

void BareOnce() {
    char request[kRequestBytes] = {1};
    char reply[kReplyBytes];
    ::send(g_bareSocket, request, sizeof request, MSG_NOSIGNAL);
    if (!ReadAll(g_bareSocket, reply, sizeof reply)) {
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
    for (int round = 0; round < 40; ++round) {
        execute = std::max(execute, RoundTripsPerSecond(ExecuteOnce, 300));
        bare = std::max(bare, RoundTripsPerSecond(BareOnce, 300));
    }
    return execute / bare;
}

// EnumDevices by discovery with one server, minus the one second that the
// collection waits after the last reply; the best of three.
double EnumerationOverheadMs() {
    WriteConfig(g_sim.udp(), 0);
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
    if (!StartBarePeer() ||
        !g_sim.Start(deviceserver::DemoScenarioFile(NETKEY_SOURCE_DIR), &error, true)) {
        std::fprintf(stderr, "cannot start the peers: %s\n", error.c_str());
        return 1;
    }
    WriteConfig(1, g_sim.tcp());
    std::vector<deviceapi::DeviceContext> records(2);  // the demo's two devices
    std::uint32_t size = static_cast<std::uint32_t>(records.size() * sizeof records[0]);
    if (deviceapi::EnumDevices(records.data(), &size) != deviceapi::kDeviceOk ||
        deviceapi::OpenDevice(&records[0]) != deviceapi::kDeviceOk) {
        std::fprintf(stderr, "cannot open the stand-in's device\n");
        return 1;
    }
    g_device = records[0];

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double ratio = ExecuteRatio();
    const double overhead = EnumerationOverheadMs();
    deviceapi::CloseDevice(&g_device);
    g_sim.Stop();
    ::close(g_bareSocket);
    ::waitpid(g_barePeer, nullptr, 0);
    std::filesystem::current_path(work.parent_path());
    std::filesystem::remove_all(work);

    std::printf(
        "ratio=%.2f (target >= 0.85)  ExecuteFile round trips / bare loopback round trips\n",
        ratio);
    std::printf("enum_overhead_ms=%.1f (target < 20)  EnumDevices with one server minus 1 s\n",
                overhead);
    return 0;
}
