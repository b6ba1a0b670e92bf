// The device protocol's replies from the socket on, through the public calls:
// the enumeration reply with its records, then the open, execute and close
// replies. The first input byte picks the reply that comes from the input;
// the others are well formed, so that every stage can be reached.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/device_message.h"
#include "deviceapi/orvik4.h"
#include "fuzz/loopback_peer.h"

namespace {

using deviceapi::DeviceContext;
using fuzz::Bytes;

Bytes Reply(const std::vector<Bytes>& items) {
    Bytes message(deviceapi::kMessageHeaderSize, 0);
    message[0] = 1;
    for (const Bytes& item : items) {
        std::uint8_t length[4];
        deviceapi::StoreLe32(length, static_cast<std::uint32_t>(item.size()));
        message.insert(message.end(), length, length + 4);
        message.insert(message.end(), item.begin(), item.end());
    }
    deviceapi::StoreLe32(&message[4], static_cast<std::uint32_t>(message.size() - 12 + 8));
    deviceapi::StoreLe32(&message[8], static_cast<std::uint32_t>(items.size()));
    message.insert(message.end(), 8, 0);  // the closing zeros the length counts
    return message;
}

Bytes U32(std::uint32_t value) {
    Bytes b(4);
    deviceapi::StoreLe32(b.data(), value);
    return b;
}

Bytes OneRecord() {
    Bytes record(sizeof(DeviceContext), 0);
    deviceapi::StoreLe32(&record[4], 0x20001);
    deviceapi::StoreLe32(&record[8], 0x301);
    const std::uint8_t atr[] = {0x3B, 0x0F, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                                0x66, 0x54, 0x52, 0x56, 0x30, 0x30, 0x30, 0x31};
    std::memcpy(&record[24], atr, sizeof atr);
    return record;
}

enum Stage { kEnumerate, kOpen, kExecute, kClose, kStages };
constexpr std::uint16_t kCommands[kStages] = {deviceapi::kCommandEnumerate, deviceapi::kCommandOpen,
                                              deviceapi::kCommandExecute, deviceapi::kCommandClose};

struct Harness {
    std::mutex lock;
    int stage = kEnumerate;
    Bytes input;
    std::unique_ptr<fuzz::LoopbackPeer> peer;
    // The API reads "qv7cli.ini" from the current directory: each input runs
    // in a directory of its own and then returns to where libFuzzer reads
    // its corpus from.
    int home = -1;
    int work = -1;

    Harness() {
        deviceapi::ResetTrace(0, 0);
        peer = std::make_unique<fuzz::LoopbackPeer>(
            [this](const Bytes& request) { return Answer(request); });
        char dir[] = "/tmp/fuzz-device-reply-XXXXXX";
        home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (home < 0 || ::mkdtemp(dir) == nullptr ||
            (work = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0)
            std::abort();
        std::ofstream(std::string(dir) + "/qv7cli.ini")
            << "[NET_CONFIG]\nHOSTADDR=127.0.0.1\nTCPPORT=" << peer->Port() << "\n";
    }

    std::optional<fuzz::PeerReply> Answer(const Bytes& request) {
        const int command = request.size() >= 4 ? request[2] | request[3] << 8 : 0;
        std::lock_guard guard(lock);
        if (command == kCommands[stage]) {
            if (input.empty())
                return std::nullopt;
            // Then the end of the connection: a reply that states more than
            // came would otherwise hold the client to its time-out.
            return fuzz::PeerReply(input, true);
        }
        switch (command) {
            case deviceapi::kCommandEnumerate:
                return Reply({U32(0), U32(sizeof(DeviceContext)), OneRecord()});
            case deviceapi::kCommandOpen:
                return Reply({U32(0), {0xA1, 0xB2, 0xC3, 0xD4}});
            case deviceapi::kCommandExecute:
                return Reply({U32(0), Bytes(8, 0x42), {1, 2, 3}, U32(3)});
            default:
                return Reply({U32(0)});
        }
    }
};

void Exercise(Harness& harness, const std::uint8_t* data, std::size_t size) {
    {
        std::lock_guard guard(harness.lock);
        harness.stage = data[0] % kStages;
        harness.input.assign(data + 1, data + size);
    }

    std::uint32_t needed = 0;
    std::uint32_t result = deviceapi::EnumDevices(nullptr, &needed);
    if (result != deviceapi::kDeviceBufferTooSmall)
        return;
    if (needed == 0 || needed % sizeof(DeviceContext) != 0)
        __builtin_trap();
    // Exactly the bytes asked for: one record more is caught.
    std::vector<DeviceContext> records(needed / sizeof(DeviceContext));
    std::uint32_t sizeInOut = needed;
    result = deviceapi::EnumDevices(records.data(), &sizeInOut);
    if (result != deviceapi::kDeviceOk)
        return;
    if (sizeInOut > needed)
        __builtin_trap();
    DeviceContext& device = records.front();
    if (deviceapi::OpenDevice(&device) != deviceapi::kDeviceOk)
        return;
    constexpr std::uint32_t kOutput = 16;
    auto output = std::make_unique<std::uint8_t[]>(kOutput);
    const std::uint8_t input[] = {0x01, 0x02, 0x03};
    std::uint32_t returned = 0;
    deviceapi::ExecuteFile(&device, "ECHO", input, sizeof input, output.get(), kOutput, &returned);
    if (deviceapi::CloseDevice(&device) != deviceapi::kDeviceOk || device.dwHandle != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    if (size < 1)
        return 0;
    if (::fchdir(harness.work) != 0)
        std::abort();
    Exercise(harness, data, size);
    if (::fchdir(harness.home) != 0)
        std::abort();
    return 0;
}
