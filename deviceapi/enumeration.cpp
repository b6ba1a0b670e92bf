#include <algorithm>
#include <cstring>
#include <memory>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/device_api.h"
#include "deviceapi/device_message.h"

namespace deviceapi {
namespace {

constexpr std::uint32_t kStatusBufferTooSmall = 17;
constexpr std::uint32_t kStatusNoDevice = 18;

// A server's handle word where session handles live is given with that bit
// cleared (1 when nothing is left), so that a record never names a session.
std::uint32_t RecordHandleWord(std::uint32_t word) {
    if (word == kHandleInvalid || (word & kSessionHandleBit) == 0)
        return word;
    word &= ~kSessionHandleBit;
    return word != 0 ? word : 1;
}

}  // namespace

struct DeviceApi::Collection {
    std::vector<Endpoint> servers;
    DeviceContext records[kDeviceSlots];
    std::size_t count = 0;  // devices found, the records of status 17 included
};

// Collects the servers that answer the discovery datagram until a quiet
// spell passes without a reply. Returns 0 or the socket layer's code.
int DeviceApi::Discover(const EnumerationPlan& plan, const std::uint8_t* target,
                        Collection* found) {
    const DeviceTimeouts& t = setup_.timeouts;
    CommSocket socket = CommSocket::Datagram();
    Endpoint peer{};
    std::memcpy(peer.address, target, 4);
    peer.port = plan.port;
    int result = socket.Connect(peer, DeadlineAfter(t.discoverySendMs));
    auto message = std::make_unique<DeviceMessage>();
    if (result == 0) {
        MessageStart(message.get(), kCommandEnumerate);
        result =
            socket.Send(message->bytes, MessageLength(*message), DeadlineAfter(t.discoverySendMs));
    }
    // A peer that never falls silent is cut off at the limit rather than
    // holding the call.
    const CommDeadline limit = DeadlineAfter(t.discoveryLimitMs);
    while (result == 0 && CommClock::now() < limit) {
        std::size_t received = 0;
        Endpoint sender{};
        std::memset(message->bytes, 0, kMessageSize);
        result = socket.Receive(message->bytes, kReceiveCapacity, &received,
                                std::min(limit, DeadlineAfter(t.discoveryQuietMs)), &sender);
        if (result == kCommTimeout) {
            result = 0;
            break;
        }
        ItemView port{};
        if (result != 0 || !ItemGet(*message, received, 2, &port) || port.length != 2)
            continue;  // not a server's answer
        const Endpoint server{
            {sender.address[0], sender.address[1], sender.address[2], sender.address[3]},
            static_cast<std::uint16_t>(port.data[0] | port.data[1] << 8)};
        // One server per address and port, however often it answers.
        if (std::find(found->servers.begin(), found->servers.end(), server) ==
                found->servers.end() &&
            found->servers.size() < kMaxServers) {
            found->servers.push_back(server);
        }
    }
    return result;
}

// Asks one server for its records; skips it (with a trace line) on failure.
void DeviceApi::EnumerateServer(const Endpoint& server, std::uint32_t callerSize,
                                const NetConfig& config, Collection* found) {
    const CommDeadline deadline = DeadlineAfter(setup_.timeouts.enumerateMs);
    CommSocket socket = CommSocket::Stream();
    if (socket.Connect(server, deadline) != 0) {
        TraceWrite(kTraceDetail, "连接主机失败!");
        return;
    }
    auto message = std::make_unique<DeviceMessage>();
    MessageStart(message.get(), kCommandEnumerate);
    std::uint8_t sizeItem[4];
    StoreLe32(sizeItem, callerSize);
    ItemAppend(message.get(), sizeItem, 4);
    ItemAppend(message.get(), config.developerId,
               static_cast<std::uint32_t>(std::strlen(config.developerId)));
    std::uint32_t received = 0;
    const int result = DeviceExchange(socket, message.get(), kReceiveCapacity, deadline, &received);
    socket.Close();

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
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t index = found->count;
        DeviceContext& record = found->records[index];
        std::memcpy(&record, records.data + i * kDeviceRecordSize, kDeviceRecordSize);
        record.dwSlotIndex = static_cast<std::uint32_t>(index);
        record.dwHandle = RecordHandleWord(record.dwHandle);
        found->count = index + 1;
        slots_.resize(found->count);
        slots_[index] = server;
    }
}

std::uint32_t DeviceApi::Enumerate(DeviceContext* records, std::uint32_t* size) {
    const NetConfig config = ReadNetConfig(NetConfigFile(setup_.configFolders));
    if (size == nullptr) {
        TraceWrite(kTraceDetail, "非法的指针值");
        return kDeviceInvalid;
    }
    auto found = std::make_unique<Collection>();
    slots_.clear();
    const EnumerationPlan plan = PlanEnumeration(config);
    std::uint8_t target[4];
    std::memcpy(target, plan.address, 4);
    if (plan.byName) {
        const auto resolved = ResolveHostName(
            plan.host, plan.port, std::chrono::milliseconds(setup_.timeouts.nameLookUpMs));
        if (!resolved) {
            TraceWrite(kTraceDetail, "无法解析主机名%s", plan.host.c_str());
            *size = 0;
            return kDeviceNotFound;
        }
        std::memcpy(target, resolved->address, 4);
    }
    if (plan.fixedServer) {
        Endpoint server{};
        std::memcpy(server.address, target, 4);
        server.port = plan.port;
        found->servers.push_back(server);
    } else if (const int result = Discover(plan, target, found.get()); result != 0) {
        return static_cast<std::uint32_t>(result);
    }
    for (const Endpoint& server : found->servers)
        EnumerateServer(server, *size, config, found.get());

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

}  // namespace deviceapi
