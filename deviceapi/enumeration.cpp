#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/device_api.h"
#include "deviceapi/device_message.h"
#include "deviceapi/server_exchanges.h"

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

// An answer comes from one host: never from an address that names none
// (0.0.0.0) or many (broadcast, multicast), which would be connected to as
// this host or not at all.
bool IsHostAddress(const std::uint8_t* address) {
    const bool unspecified = std::all_of(address, address + 4, [](auto b) { return b == 0; });
    const bool broadcast = std::all_of(address, address + 4, [](auto b) { return b == 0xFF; });
    const bool multicast = (address[0] & 0xF0) == 0xE0;
    return !unspecified && !broadcast && !multicast;
}

// The server that a discovery answer names: a status item, a 2-byte TCP port
// other than 0, from a host's address.
std::optional<Endpoint> ServerOfAnswer(const DeviceMessage& answer, std::size_t received,
                                       const Endpoint& sender) {
    std::uint32_t status = 0;
    ItemView port{};
    if (!IsHostAddress(sender.address) || !ItemGetU32(answer, received, 1, &status) ||
        !ItemGet(answer, received, 2, &port) || port.length != 2) {
        return std::nullopt;
    }
    const auto tcpPort = static_cast<std::uint16_t>(port.data[0] | port.data[1] << 8);
    if (tcpPort == 0)
        return std::nullopt;
    return Endpoint{{sender.address[0], sender.address[1], sender.address[2], sender.address[3]},
                    tcpPort};
}

}  // namespace

struct DeviceApi::Collection {
    std::vector<Endpoint> servers;
    DeviceContext records[kDeviceSlots];
    std::size_t count = 0;        // records delivered
    std::size_t undelivered = 0;  // devices of servers whose records did not fit the caller's room
};

// Collects the servers that answer the discovery datagram until a quiet
// spell passes without a new one. Returns 0 or the socket layer's code.
int DeviceApi::Discover(const EnumerationPlan& plan, const std::uint8_t* target,
                        Collection* found) {
    const DeviceTimeouts& t = setup_.timeouts;
    CommSocket socket = CommSocket::Datagram();
    Endpoint peer{};
    std::memcpy(peer.address, target, 4);
    peer.port = plan.port;
    int result = socket.Connect(peer, Until(t.discoverySendMs));
    auto message = std::make_unique<DeviceMessage>();
    if (result == 0) {
        MessageStart(message.get(), kCommandEnumerate);
        result = socket.Send(message->bytes, MessageLength(*message), Until(t.discoverySendMs));
    }
    // Only a new server's answer starts the quiet spell again: junk, or a
    // server that answers over and over, does not hold the call, and a peer
    // that keeps naming new servers is cut off at the limit.
    // One server per address and port, however often it answers.
    const CommDeadline limit = Until(t.discoveryLimitMs);
    CommDeadline quiet = limit;
    quiet.at = std::min(limit.at, Until(t.discoveryQuietMs).at);
    // Checked here too, as a receive past its deadline still takes what is
    // queued: a flood would otherwise never let it time out.
    while (result == 0 && found->servers.size() < kMaxServers && CommClock::now() < quiet.at) {
        std::size_t received = 0;
        Endpoint sender{};
        std::memset(message->bytes, 0, kMessageSize);
        result = socket.Receive(message->bytes, kReceiveCapacity, &received, quiet, &sender);
        if (result == kCommTimeout) {
            result = 0;
            break;
        }
        const std::optional<Endpoint> server = ServerOfAnswer(*message, received, sender);
        if (result != 0 || !server ||
            std::find(found->servers.begin(), found->servers.end(), *server) !=
                found->servers.end()) {
            continue;
        }
        found->servers.push_back(*server);
        quiet.at = std::min(limit.at, Until(t.discoveryQuietMs).at);
    }
    return result;
}

// Asks every server at once, within one deadline for all, then takes the
// replies in the order the servers were found, so that records and trace
// lines come as if the servers had been asked one after the other.
void DeviceApi::EnumerateServers(std::uint32_t callerSize, const NetConfig& config,
                                 Collection* found) {
    auto request = std::make_unique<DeviceMessage>();
    MessageStart(request.get(), kCommandEnumerate);
    std::uint8_t sizeItem[4];
    StoreLe32(sizeItem, callerSize);
    ItemAppend(request.get(), sizeItem, 4);
    ItemAppend(request.get(), config.developerId,
               static_cast<std::uint32_t>(std::strlen(config.developerId)));
    const auto replies = ExchangeWithAll(found->servers, *request, kReceiveCapacity,
                                         Until(setup_.timeouts.enumerateMs));
    for (const auto& reply : replies)
        TakeRecords(*reply, callerSize, found);
}

// One server's records; the server is skipped (with a trace line) when its
// exchange failed or its reply cannot be believed.
void DeviceApi::TakeRecords(const ServerReply& reply, std::uint32_t callerSize, Collection* found) {
    if (reply.result != 0) {
        if (reply.stage == ServerReply::Stage::kConnect)
            TraceWrite(kTraceDetail, "连接主机失败!");
        else if (reply.stage == ServerReply::Stage::kReceive)
            TraceWrite(kTraceDetail, "从主机接收数据失败!");
        return;  // a request that could not be sent is skipped without a line
    }
    const DeviceMessage& message = reply.message;
    std::uint32_t status = 0;
    std::uint32_t byteCount = 0;
    if (!ItemGetU32(message, reply.received, 1, &status)) {
        TraceWrite(kTraceDetail, "从主机接收数据失败!");
        return;
    }
    if (status == kStatusNoDevice) {
        TraceWrite(kTraceDetail, "主机返回未发现设备!");
        return;
    }
    if (!ItemGetU32(message, reply.received, 2, &byteCount)) {
        TraceWrite(kTraceDetail, "从主机接收数据失败!");
        return;
    }
    const std::size_t claimed = std::min<std::size_t>(byteCount / kDeviceRecordSize, kDeviceSlots);
    if (status == kStatusBufferTooSmall) {
        // Believed only of records that would indeed not fit the caller's
        // room; a server that says so of records that fit has sent none, and
        // nothing is counted for it.
        if (claimed * kDeviceRecordSize > callerSize) {
            found->undelivered += claimed;
            TraceWrite(kTraceDetail, "主机返回缓冲区不足!");
        } else {
            TraceWrite(kTraceDetail, "主机返回缓冲区不足，但其设备记录放得下，跳过该主机!");
        }
        return;
    }
    ItemView records{};
    if (!ItemGet(message, reply.received, 3, &records) ||
        records.length < byteCount / kDeviceRecordSize * kDeviceRecordSize) {
        TraceWrite(kTraceDetail, "从主机接收数据失败!");
        return;
    }
    const std::size_t n = std::min(claimed, kDeviceSlots - found->count);  // the rest is ignored
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t index = found->count;
        DeviceContext& record = found->records[index];
        std::memcpy(&record, records.data + i * kDeviceRecordSize, kDeviceRecordSize);
        record.dwSlotIndex = static_cast<std::uint32_t>(index);
        record.dwHandle = RecordHandleWord(record.dwHandle);
        found->count = index + 1;
        slots_.resize(found->count);
        slots_[index] = reply.server;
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
    if (plan.badAddress) {
        TraceWrite(kTraceDetail, "主机地址格式不正确%s", plan.host.c_str());
        *size = 0;
        return kDeviceNotFound;
    }
    if (plan.byName) {
        const auto resolved = ResolveHostName(
            plan.host, plan.port, std::chrono::milliseconds(setup_.timeouts.nameLookUpMs), stop_);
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
    } else if (const int result = Discover(plan, target, found.get()); result == kCommStopped) {
        *size = 0;
        return kDeviceNotFound;
    } else if (result != 0) {
        return static_cast<std::uint32_t>(result);
    }
    EnumerateServers(*size, config, found.get());

    // Devices whose records did not fit count towards the size, never as
    // records: with any of them the call ends in 17.
    const std::size_t needed = std::min(found->count + found->undelivered, kDeviceSlots);
    const auto total = static_cast<std::uint32_t>(needed * kDeviceRecordSize);
    if (total == 0) {
        *size = 0;
        return kDeviceNotFound;
    }
    if (*size < total || found->undelivered > 0) {
        *size = total;
        return kDeviceBufferTooSmall;
    }
    if (records != nullptr)
        std::memcpy(records, found->records, total);
    *size = total;
    return kDeviceOk;
}

}  // namespace deviceapi
