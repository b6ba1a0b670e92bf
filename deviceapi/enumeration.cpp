#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/device_message.h"
#include "deviceapi/device_table.h"
#include "deviceapi/net_config.h"

namespace deviceapi {
namespace {

constexpr std::uint32_t kDiscoverySendMs = 1000;
constexpr std::uint32_t kDiscoveryReplyMs = 1000;
constexpr std::chrono::seconds kDiscoveryLimit{10};
constexpr std::uint32_t kEnumerateSendMs = 1000;
constexpr std::uint32_t kEnumerateReplyMs = 5000;
constexpr std::uint32_t kStatusBufferTooSmall = 17;
constexpr std::uint32_t kStatusNoDevice = 18;
const std::uint8_t kAnyAddress[4] = {0, 0, 0, 0};

bool g_networkStarted = false;

struct ServerEntry {
    std::uint8_t address[4];
    std::uint16_t port;
};

struct Collection {
    std::vector<ServerEntry> servers;
    DeviceContext records[kDeviceSlots];
    std::size_t count = 0;  // devices found, the records of status 17 included
};

// Collects the servers that answer the discovery datagram until one second
// passes without a reply. Returns 0 or the socket layer's code.
int Discover(const EnumerationPlan& plan, Collection* found, DeviceMessage* message) {
    CommSocket socket{};
    CommCreate(&socket, kCommDatagram, kAnyAddress, 0);
    int result = CommConnect(&socket, plan.address, plan.port);
    if (result == 0) {
        MessageStart(message, kCommandEnumerate);
        result = CommSend(&socket, message->bytes, MessageLength(*message), kDiscoverySendMs);
    }
    // Replies end the collection after a second of silence; a peer that never
    // falls silent is cut off at the deadline rather than holding the call.
    const auto deadline = std::chrono::steady_clock::now() + kDiscoveryLimit;
    while (result == 0 && std::chrono::steady_clock::now() < deadline) {
        std::uint32_t received = kReceiveCapacity;
        std::memset(message->bytes, 0, kMessageSize);
        result = CommReceive(&socket, message->bytes, &received, kDiscoveryReplyMs);
        if (result == kCommTimeout) {
            result = 0;
            break;
        }
        ItemView port{};
        if (result != 0 || !ItemGet(*message, received, 2, &port) || port.length != 2 ||
            found->servers.size() >= kMaxServers) {
            continue;  // not a server's answer, or one server too many
        }
        ServerEntry server{};
        int length = 0;
        std::uint16_t sourcePort = 0;
        if (CommPeerAddress(&socket, server.address, &length, &sourcePort) != 0) {
            AssertionBox("orvik4", __LINE__);
            continue;
        }
        server.port = static_cast<std::uint16_t>(port.data[0] | port.data[1] << 8);
        found->servers.push_back(server);
    }
    CommClose(&socket);
    return result;
}

// Asks one server for its records; skips it (with a trace line) on failure.
void EnumerateServer(const ServerEntry& server, std::uint32_t callerSize, const NetConfig& config,
                     Collection* found, DeviceMessage* message) {
    CommSocket socket{};
    CommCreate(&socket, kCommStream, kAnyAddress, 0);
    if (CommConnect(&socket, server.address, server.port) != 0) {
        TraceWrite(kTraceDetail, "连接主机失败!");
        CommClose(&socket);
        return;
    }
    MessageStart(message, kCommandEnumerate);
    std::uint8_t sizeItem[4];
    StoreLe32(sizeItem, callerSize);
    ItemAppend(message, sizeItem, 4);
    ItemAppend(message, config.developerId,
               static_cast<std::uint32_t>(std::strlen(config.developerId)));
    if (CommSend(&socket, message->bytes, MessageLength(*message), kEnumerateSendMs) != 0) {
        CommClose(&socket);
        return;
    }
    std::memset(message->bytes, 0, kMessageSize);
    std::uint32_t received = kReceiveCapacity;
    const int result = CommReceive(&socket, message->bytes, &received, kEnumerateReplyMs);
    const CommSocket closed = [&] {
        CommClose(&socket);
        return socket;
    }();

    std::uint32_t status = 0;
    std::uint32_t byteCount = 0;
    if (result != 0 || !ItemGetU32(*message, received, 1, &status)) {
        TraceWrite(kTraceDetail, "从主机接收数据失败!");
        return;
    }
    if (status == kStatusNoDevice) {
        TraceWrite(kTraceDetail, "主机返回未发现设备!");
        return;
    }
    if (!ItemGetU32(*message, received, 2, &byteCount)) {
        TraceWrite(kTraceDetail, "从主机接收数据失败!");
        return;
    }
    std::size_t n = byteCount / kDeviceRecordSize;
    if (n > kDeviceSlots - found->count)
        n = kDeviceSlots - found->count;  // the rest is ignored
    if (status == kStatusBufferTooSmall) {
        found->count += n;
        TraceWrite(kTraceDetail, "主机返回缓冲区不足!");
        return;
    }
    ItemView records{};
    if (!ItemGet(*message, received, 3, &records) ||
        records.length < byteCount / kDeviceRecordSize * kDeviceRecordSize) {
        TraceWrite(kTraceDetail, "从主机接收数据失败!");
        return;
    }
    DeviceTable& table = Devices();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t index = found->count;
        DeviceContext& record = found->records[index];
        std::memcpy(&record, records.data + i * kDeviceRecordSize, kDeviceRecordSize);
        record.dwSlotIndex = static_cast<std::uint32_t>(index);
        DeviceSlot& slot = table.slots[index];
        slot = DeviceSlot{};
        slot.connection = closed;
        slot.record.dwHandle = static_cast<std::uint32_t>(index + 1);  // refers to the slot
        found->count = index + 1;
        table.count = found->count;
    }
}

}  // namespace

DeviceTable& Devices() {
    static DeviceTable table{};
    return table;
}

std::mutex& ApiMutex() {
    static std::mutex mutex;
    return mutex;
}

std::uint32_t EnumerateDevices(DeviceContext* records, std::uint32_t* size) {
    const NetConfig config = ReadNetConfig(kNetConfigFile);
    if (size == nullptr) {
        TraceWrite(kTraceDetail, "非法的指针值");
        return kDeviceInvalid;
    }
    if (!g_networkStarted) {
        std::uint32_t mask = 0;
        if (CommStartup(&mask) != 0)
            return kDeviceStartupFailed;
        g_networkStarted = true;
    }
    auto message = std::make_unique<DeviceMessage>();
    auto found = std::make_unique<Collection>();
    Devices().count = 0;
    const EnumerationPlan plan = PlanEnumeration(config);
    if (plan.fixedServer) {
        ServerEntry server{};
        std::memcpy(server.address, plan.address, 4);
        server.port = plan.port;
        found->servers.push_back(server);
    } else if (const int result = Discover(plan, found.get(), message.get()); result != 0) {
        return static_cast<std::uint32_t>(result);
    }
    for (const ServerEntry& server : found->servers) {
        EnumerateServer(server, *size, config, found.get(), message.get());
    }

    const auto total = static_cast<std::uint32_t>(found->count * kDeviceRecordSize);
    if (total == 0) {
        *size = 0;
        return kDeviceNotFound;
    }
    if (*size < total) {
        *size = total;
        return kDeviceBufferTooSmall;
    }
    if (records != nullptr)
        std::memcpy(records, found->records, total);
    *size = total;
    return kDeviceOk;
}

std::uint32_t EnumDevices(DeviceContext* records, std::uint32_t* size) {
    std::lock_guard lock(ApiMutex());
    return EnumerateDevices(records, size);
}

}  // namespace deviceapi
