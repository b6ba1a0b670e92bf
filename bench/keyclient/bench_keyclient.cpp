// QueryConnection through the client library against keyservice-sim,
// measured against a bare loop that connects, sends the same enciphered
// request, receives the reply and closes, over loopback to the same server.
// The ratio of the two rates shows what the library adds to a round trip.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "best_time_reporter.h"
#include "heavy_key_service.h"
#include "keyclient/client_option.h"
#include "keyclient/keyclient.h"
#include "keyclient/packet.h"
#include "keyclient/transencrypt.h"

namespace {

// Printed beside the measured ratio as the goal for the library's rate over the bare loop's rate;
// the exit status does not depend on it.
constexpr double kTarget = 0.85;
// The handle OpenKeyService must return for the heavy key; Connect fails on any other value.
constexpr std::uint32_t kHeavyHandle = 0x4B530002;

// Kept for the whole run, because the client's configuration file lasts only as long as this
// object; main resets it last.
std::unique_ptr<HeavyKeyService> gKeyService;
std::uint32_t gHandle = 0;

void LibraryQueryConnection(benchmark::State& state) {
    std::uint8_t out[keyclient::kMaxReplyData];
    std::uint32_t length = 0;
    std::uint32_t slot = 0;
    // The slot cycles through all kSlotCount slots, wrapping with the modulo, in the same order as
    // BareExchange, so both sides query the same slots.
    for (auto _ : state) {
        const std::uint32_t status =
            keyclient::QueryConnection(gHandle, 0, out, &length, slot++ % keyclient::kSlotCount);
        if (status != keyclient::KS_OK) {
            state.SkipWithError("QueryConnection failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

// The QueryConnection request for `slot`, enciphered as the library sends it.
std::vector<std::uint8_t> Request(std::uint32_t slot) {
    // The layout is the header, then the handle at offset 0, a zero byte at 4 and the slot at 5,
    // both little-endian.
    std::vector<std::uint8_t> p(keyclient::kHeaderSize + keyclient::kQueryConnectionPayload);
    keyclient::WriteHeader(p.data(), 0, keyclient::CMD_QUERY_CONNECTION, 0);
    keyclient::PutLe32(p.data() + keyclient::kHeaderSize, gHandle);
    p[keyclient::kHeaderSize + 4] = 0;
    keyclient::PutLe32(p.data() + keyclient::kHeaderSize + 5, slot);
    // A fresh cipher per request, so every packet is enciphered from the key's start as a separate
    // message.
    keyclient::CTransEncrypt cipher;
    cipher.SetKey(reinterpret_cast<const std::uint8_t*>(keyclient::kDefaultTransportKey),
                  std::strlen(keyclient::kDefaultTransportKey));
    cipher.EncryptBuffer(p.data(), p.size());
    return p;
}

void BareExchange(benchmark::State& state) {
    // Every slot's request is built before timing starts, so the bare loop times only connect,
    // send, receive and close.
    std::vector<std::vector<std::uint8_t>> requests;
    for (std::uint32_t s = 0; s < keyclient::kSlotCount; ++s) {
        requests.push_back(Request(s));
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(gKeyService->TcpPort());
    std::uint8_t reply[keyclient::kMessageCapacity];
    std::uint32_t slot = 0;
    for (auto _ : state) {
        // A new connection per iteration; one recv is taken as the whole reply, so a reply split
        // over several segments still counts as one exchange.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto& r = requests[slot++ % keyclient::kSlotCount];
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
            ::send(fd, r.data(), r.size(), MSG_NOSIGNAL) < 0 ||
            ::recv(fd, reply, sizeof reply, 0) <= 0) {
            ::close(fd);
            // SkipWithError marks the run as errored, so BestTimeReporter leaves it out and
            // BestSeconds may return 0.
            state.SkipWithError("bare exchange failed");
            break;
        }
        ::close(fd);
        benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(state.iterations());
}

bool Connect() {
    gKeyService = std::make_unique<HeavyKeyService>();
    if (!gKeyService->Ready())
        return false;
    std::uint32_t value = 0;
    // The && skips OpenKeyService when FindKeyService fails.
    const bool open = keyclient::FindKeyService("00000000", &value) == keyclient::KS_OK &&
                      keyclient::OpenKeyService(&gHandle, 1) == keyclient::KS_OK;
    return open && gHandle == kHeavyHandle;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!Connect()) {
        std::fprintf(stderr, "could not open the key on keyservice-sim\n");
        return 1;
    }
    // Alternated, so that both see the same state of the machine.
    for (int round = 0; round < 2; ++round) {
        benchmark::RegisterBenchmark("BareExchange", BareExchange)->UseRealTime();
        benchmark::RegisterBenchmark("LibraryQueryConnection", LibraryQueryConnection)
            ->UseRealTime();
    }
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double bareSeconds = reporter.BestSeconds("BareExchange");
    const double librarySeconds = reporter.BestSeconds("LibraryQueryConnection");
    // Zero means every registration of that benchmark errored or did not run.
    if (bareSeconds <= 0 || librarySeconds <= 0) {
        std::printf("ratio unavailable: a benchmark did not run\n");
        return 1;
    }
    // For example, a best of 50 µs gives 20,000 exchanges/s; a library best of about 58.8 µs gives
    // 17,000 calls/s, so the ratio is 0.85.
    const double bare = 1.0 / bareSeconds;  // exchanges per second
    const double library = 1.0 / librarySeconds;
    const double ratio = library / bare;
    std::printf("QueryConnection %.0f calls/s, bare loop %.0f exchanges/s\n", library, bare);
    std::printf("ratio=%.2f (target >= %.2f)\n", ratio, kTarget);
    // Stops keyservice-sim and removes the client configuration before exit.
    gKeyService.reset();
    return 0;
}
