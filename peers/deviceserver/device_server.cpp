/*
 * Answers each decoded request of one TCP connection with an encoded reply, keeping that
 * connection's open device, session id, key and cached keystream in a Connection. AnswerRequest
 * clears the Delivery and dispatches by command to Enumerate, Open or Execute, or answers close
 * and unknown commands itself; only Execute changes the Delivery. Open draws a session id and
 * zeroes the key. Each Execute XORs its input with the keystream of that id and key, then draws a
 * new key and sends it back, so the next execute's keystream differs. PrepareKeystream lets the
 * caller work that keystream out between requests.
 */
#include "peers/deviceserver/device_server.h"

#include <cstring>
#include <string>
#include <vector>

namespace deviceserver {
namespace {

// Room left for output bytes in a reply of status, key, output and length
// within the client's message buffer.
constexpr std::size_t kMaxOutput = kMessageCapacity - kHeaderSize - 8 - 4 * 4 - 4 - 8 - 4;

std::optional<Bytes> Enumerate(const Scenario& scenario, const Request& request) {
    // A silent enumeration yields no reply at all, so nothing is sent back on the connection.
    if (scenario.enumeration == EnumerationKind::kSilent)
        return std::nullopt;
    const auto callerSize = request.ItemU32(1);
    const auto asked = request.ItemText(2);
    if (!callerSize || !asked)
        return StatusReply(kEnumerate, kStatusBadRequest).Encode();
    // A scenario whose developer is unset or ALL answers any asked name; otherwise the asked name
    // must be ALL or that developer, or no device is reported.
    const bool everyone = scenario.developer.empty() || scenario.developer == "ALL";
    if (scenario.devices.empty() ||
        (!everyone && *asked != "ALL" && *asked != scenario.developer)) {
        return StatusReply(kEnumerate, kStatusNoDevice).Encode();
    }
    const auto bytes = static_cast<std::uint32_t>(scenario.devices.size() * kRecordSize);
    // The needed size goes with the too-small status; kTooSmall forces that status even when the
    // caller's size would do.
    if (*callerSize < bytes || scenario.enumeration == EnumerationKind::kTooSmall)
        return StatusReply(kEnumerate, kStatusBufferTooSmall).AddU32(bytes).Encode();
    Bytes records;
    for (const SimDevice& device : scenario.devices)
        AppendRecord(&records, device.record);
    return StatusReply(kEnumerate, 0).AddU32(bytes).Add(records).Encode();
}

Bytes Open(const Scenario& scenario, Connection* connection, const Request& request,
           std::mt19937_64* random) {
    const auto name = request.ItemText(2);
    if (!name)
        return StatusReply(kOpen, kStatusBadRequest).Encode();
    for (const SimDevice& device : scenario.devices) {
        if (device.identifier != *name)
            continue;
        connection->device = &device;
        // Only the low 32 bits of the draw are used, stored lowest byte first.
        const auto id = static_cast<std::uint32_t>((*random)());
        for (int i = 0; i < 4; ++i)
            connection->sessionId[i] = static_cast<std::uint8_t>(id >> (8 * i));
        std::memset(connection->key, 0, sizeof connection->key);  // a new session starts at zero
        // The cached keystream came from the old id and key, so it is dropped and worked out again
        // when next needed.
        connection->keystream.reset();
        return StatusReply(kOpen, 0).Add(connection->sessionId).Encode();
    }
    return StatusReply(kOpen, kStatusNoDevice).Encode();
}

std::optional<Bytes> Execute(Connection* connection, const Request& request,
                             std::mt19937_64* random, Delivery* delivery) {
    const auto sessionId = request.Item(1);
    const auto name = request.ItemText(2);
    const auto input = request.Item(3);
    const auto inputLength = request.ItemU32(4);
    // A missing item, a session id that is not the open session's 4 bytes, or a stated input
    // length that differs from the input's size all give a bad-request status.
    if (connection->device == nullptr || !sessionId || sessionId->size() != 4 ||
        std::memcmp(sessionId->data(), connection->sessionId, 4) != 0 || !name || !input ||
        !inputLength || !request.ItemU32(5) || *inputLength != input->size()) {
        return StatusReply(kExecute, kStatusBadRequest).Encode();
    }
    const Program* program = FindProgram(*connection->device, *name);
    if (program == nullptr)
        return StatusReply(kExecute, kStatusFileMissing).Encode();
    if (program->kind == ProgramKind::kSilent)
        return std::nullopt;
    if (program->kind == ProgramKind::kStatus)
        return StatusReply(kExecute, program->value).Encode();
    // Late, split and duplicate programs change only how the reply goes out; their output is
    // worked out below like any other.
    if (program->kind == ProgramKind::kLate)
        delivery->delayMs = program->value;
    if (program->kind == ProgramKind::kSplit) {
        delivery->segments = program->value;
        delivery->pauseMs = program->pauseMs;
    }
    if (program->kind == ProgramKind::kDuplicate)
        delivery->repeatAfterMs = program->value;

    Bytes output(input->begin(), input->end());
    PrepareKeystream(connection);
    // The keystream repeats every 8 bytes: input byte 9 is XORed with keystream byte 1.
    for (std::size_t i = 0; i < output.size(); ++i)
        output[i] ^= (*connection->keystream)[i % 8];
    auto length = static_cast<std::uint32_t>(output.size());
    // A long program states its own length but sends at most kMaxOutput bytes, counting 0, 1, 2
    // upward and wrapping at 256; with value 10 the reply carries bytes 0 to 9 and length 10.
    if (program->kind == ProgramKind::kLong) {
        length = program->value;
        output.resize(length < kMaxOutput ? length : kMaxOutput);
        for (std::size_t i = 0; i < output.size(); ++i)
            output[i] = static_cast<std::uint8_t>(i);
    }
    // After each execute a new key is drawn, stored lowest byte first and sent in the reply; the
    // keystream is dropped so the next execute is enciphered under the new key.
    const std::uint64_t next = (*random)();
    for (int i = 0; i < 8; ++i)
        connection->key[i] = static_cast<std::uint8_t>(next >> (8 * i));
    connection->keystream.reset();
    return StatusReply(kExecute, 0).Add(connection->key).Add(output).AddU32(length).Encode();
}

}  // namespace

void PrepareKeystream(Connection* connection) {
    // Worked out only when absent; Open and Execute reset it whenever the id or key changes.
    if (!connection->keystream)
        connection->keystream = ExecuteKeystream(connection->sessionId, connection->key);
}

Bytes DiscoveryReply(std::uint16_t tcpPort) {
    // The port goes lowest byte first: 7901 is sent as 0xDD, 0x1E.
    const std::uint8_t port[2] = {static_cast<std::uint8_t>(tcpPort),
                                  static_cast<std::uint8_t>(tcpPort >> 8)};
    return StatusReply(kEnumerate, 0).Add(port).Encode();
}

std::string DescribeRequest(const Request& request) {
    auto named = [&](const char* what) {
        std::string text = what;
        if (const auto name = request.Item(2)) {
            text += ' ';
            // At most 16 bytes of the name are shown; any byte outside 0x20 to 0x7E becomes '?',
            // whatever the signedness of char.
            for (std::size_t i = 0; i < name->size() && i < 16; ++i) {
                const char c = static_cast<char>((*name)[i]);
                text += c >= 0x20 && c < 0x7F ? c : '?';
            }
        }
        return text;
    };
    switch (request.command) {
        case kEnumerate:
            return "enumerate";
        case kOpen:
            return named("open");
        case kExecute:
            return named("execute");
        case kClose:
            return "close";
        default:
            return "command " + std::to_string(request.command);
    }
}

std::optional<Bytes> AnswerRequest(const Scenario& scenario, Connection* connection,
                                   const Request& request, std::mt19937_64* random,
                                   Delivery* delivery) {
    *delivery = Delivery{};
    // The delivery was reset above, so a reply goes out at once, whole and once, unless Execute
    // says otherwise.
    switch (request.command) {
        case kEnumerate:
            return Enumerate(scenario, request);
        case kOpen:
            return Open(scenario, connection, request, random);
        case kExecute:
            return Execute(connection, request, random, delivery);
        case kClose:
            // Close forgets the device but keeps the session id and key; an execute after it fails
            // the open-device check.
            connection->device = nullptr;
            return StatusReply(kClose, 0).Encode();
        default:
            // An unknown command is answered with its own command number and a bad-request status.
            return StatusReply(request.command, kStatusBadRequest).Encode();
    }
}

}  // namespace deviceserver
