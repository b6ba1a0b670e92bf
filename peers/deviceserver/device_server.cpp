#include "peers/deviceserver/device_server.h"

#include <cstring>
#include <string>
#include <vector>

#include "deviceapi/execute_cipher.h"

namespace deviceserver {
namespace {

using deviceapi::DeviceMessage;
using deviceapi::ItemAppend;
using deviceapi::ItemGet;
using deviceapi::ItemGetU32;
using deviceapi::ItemView;

// Room left for output bytes in a reply of status, key, output and length.
constexpr std::size_t kMaxOutput = deviceapi::kMessageSize - 12 - 8 - 4 * 4 - 4 - 8 - 4;

DeviceMessage Reply(std::uint16_t command, std::uint32_t status) {
    DeviceMessage reply;
    deviceapi::MessageStart(&reply, command);
    std::uint8_t bytes[4];
    deviceapi::StoreLe32(bytes, status);
    ItemAppend(&reply, bytes, 4);
    return reply;
}

void AppendU32(DeviceMessage* message, std::uint32_t value) {
    std::uint8_t bytes[4];
    deviceapi::StoreLe32(bytes, value);
    ItemAppend(message, bytes, 4);
}

DeviceMessage Enumerate(const Scenario& scenario, const DeviceMessage& request,
                        std::size_t received) {
    std::uint32_t callerSize = 0;
    ItemView developer{};
    if (!ItemGetU32(request, received, 1, &callerSize) ||
        !ItemGet(request, received, 2, &developer)) {
        return Reply(deviceapi::kCommandEnumerate, kStatusBadRequest);
    }
    const std::string asked(reinterpret_cast<const char*>(developer.data), developer.length);
    const bool everyone = scenario.developer.empty() || scenario.developer == "ALL";
    if (scenario.devices.empty() || (!everyone && asked != "ALL" && asked != scenario.developer)) {
        return Reply(deviceapi::kCommandEnumerate, kStatusNoDevice);
    }
    const auto bytes =
        static_cast<std::uint32_t>(scenario.devices.size() * deviceapi::kDeviceRecordSize);
    if (callerSize < bytes) {
        DeviceMessage reply = Reply(deviceapi::kCommandEnumerate, kStatusBufferTooSmall);
        AppendU32(&reply, bytes);
        return reply;
    }
    std::vector<deviceapi::DeviceContext> records;
    for (const SimDevice& device : scenario.devices)
        records.push_back(device.record);
    DeviceMessage reply = Reply(deviceapi::kCommandEnumerate, 0);
    AppendU32(&reply, bytes);
    ItemAppend(&reply, records.data(), bytes);
    return reply;
}

DeviceMessage Open(const Scenario& scenario, Connection* connection, const DeviceMessage& request,
                   std::size_t received, std::mt19937_64* random) {
    ItemView identifier{};
    if (!ItemGet(request, received, 2, &identifier)) {
        return Reply(deviceapi::kCommandOpen, kStatusBadRequest);
    }
    const std::string name(reinterpret_cast<const char*>(identifier.data), identifier.length);
    for (const SimDevice& device : scenario.devices) {
        if (device.identifier != name)
            continue;
        connection->device = &device;
        deviceapi::StoreLe32(connection->sessionId, static_cast<std::uint32_t>((*random)()));
        std::memset(connection->key, 0, sizeof connection->key);  // a new session starts at zero
        connection->keystreamReady = false;
        DeviceMessage reply = Reply(deviceapi::kCommandOpen, 0);
        ItemAppend(&reply, connection->sessionId, 4);
        return reply;
    }
    return Reply(deviceapi::kCommandOpen, kStatusNoDevice);
}

std::optional<DeviceMessage> Execute(Connection* connection, const DeviceMessage& request,
                                     std::size_t received, std::mt19937_64* random,
                                     Delivery* delivery) {
    ItemView sessionId{}, name{}, input{};
    std::uint32_t inputLength = 0, capacity = 0;
    if (connection->device == nullptr || !ItemGet(request, received, 1, &sessionId) ||
        sessionId.length != 4 || std::memcmp(sessionId.data, connection->sessionId, 4) != 0 ||
        !ItemGet(request, received, 2, &name) || !ItemGet(request, received, 3, &input) ||
        !ItemGetU32(request, received, 4, &inputLength) ||
        !ItemGetU32(request, received, 5, &capacity) || inputLength != input.length) {
        return Reply(deviceapi::kCommandExecute, kStatusBadRequest);
    }
    const Program* program = FindProgram(
        *connection->device, std::string(reinterpret_cast<const char*>(name.data), name.length));
    if (program == nullptr)
        return Reply(deviceapi::kCommandExecute, kStatusFileMissing);
    if (program->kind == ProgramKind::Silent)
        return std::nullopt;
    if (program->kind == ProgramKind::Status) {
        return Reply(deviceapi::kCommandExecute, program->value);
    }
    if (program->kind == ProgramKind::Late)
        delivery->delayMs = program->value;
    if (program->kind == ProgramKind::Split) {
        delivery->segments = program->value;
        delivery->pauseMs = program->pauseMs;
    }

    std::vector<std::uint8_t> output(input.data, input.data + input.length);
    PrepareKeystream(connection);
    for (std::size_t i = 0; i < output.size(); ++i)
        output[i] ^= connection->keystream[i % 8];
    std::uint32_t length = static_cast<std::uint32_t>(output.size());
    if (program->kind == ProgramKind::Long) {
        length = program->value;
        output.resize(length < kMaxOutput ? length : kMaxOutput);
        for (std::size_t i = 0; i < output.size(); ++i)
            output[i] = static_cast<std::uint8_t>(i);
    }
    const std::uint64_t next = (*random)();
    for (int i = 0; i < 8; ++i)
        connection->key[i] = static_cast<std::uint8_t>(next >> (8 * i));
    connection->keystreamReady = false;
    DeviceMessage reply = Reply(deviceapi::kCommandExecute, 0);
    ItemAppend(&reply, connection->key, 8);
    ItemAppend(&reply, output.data(), static_cast<std::uint32_t>(output.size()));
    AppendU32(&reply, length);
    return reply;
}

}  // namespace

void PrepareKeystream(Connection* connection) {
    if (connection->keystreamReady)
        return;
    deviceapi::ExecuteKeystream(0, connection->sessionId, connection->key, connection->keystream);
    connection->keystreamReady = true;
}

DeviceMessage DiscoveryReply(std::uint16_t tcpPort) {
    DeviceMessage reply = Reply(deviceapi::kCommandEnumerate, 0);
    const std::uint8_t port[2] = {static_cast<std::uint8_t>(tcpPort),
                                  static_cast<std::uint8_t>(tcpPort >> 8)};
    ItemAppend(&reply, port, 2);
    return reply;
}

std::string DescribeRequest(const DeviceMessage& request, std::size_t received) {
    ItemView name{};
    auto named = [&](const char* what) {
        std::string text = what;
        if (ItemGet(request, received, 2, &name)) {
            text += ' ';
            for (std::uint32_t i = 0; i < name.length && i < 16; ++i) {
                const char c = static_cast<char>(name.data[i]);
                text += c >= 0x20 && c < 0x7F ? c : '?';
            }
        }
        return text;
    };
    switch (deviceapi::MessageCommand(request)) {
        case deviceapi::kCommandEnumerate:
            return "enumerate";
        case deviceapi::kCommandOpen:
            return named("open");
        case deviceapi::kCommandExecute:
            return named("execute");
        case deviceapi::kCommandClose:
            return "close";
        default:
            return "command " + std::to_string(deviceapi::MessageCommand(request));
    }
}

std::optional<DeviceMessage> AnswerRequest(const Scenario& scenario, Connection* connection,
                                           const DeviceMessage& request, std::size_t received,
                                           std::mt19937_64* random, Delivery* delivery) {
    *delivery = Delivery{};
    switch (deviceapi::MessageCommand(request)) {
        case deviceapi::kCommandEnumerate:
            return Enumerate(scenario, request, received);
        case deviceapi::kCommandOpen:
            return Open(scenario, connection, request, received, random);
        case deviceapi::kCommandExecute:
            return Execute(connection, request, received, random, delivery);
        case deviceapi::kCommandClose:
            connection->device = nullptr;
            return Reply(deviceapi::kCommandClose, 0);
        default:
            return Reply(deviceapi::MessageCommand(request), kStatusBadRequest);
    }
}

}  // namespace deviceserver
