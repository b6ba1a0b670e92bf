#include <cstring>
#include <map>
#include <vector>

#include "deviceapi/atr_identifier.h"
#include "deviceapi/common/debug_log.h"
#include "deviceapi/device_message.h"
#include "deviceapi/device_table.h"
#include "deviceapi/execute_cipher.h"

namespace deviceapi {
namespace {

constexpr std::uint32_t kOpenReplyMs = 5000;
constexpr std::uint32_t kExecuteReplyMs = 10000;
constexpr std::uint32_t kCloseReplyMs = 5000;

// An open device: a slot copy whose connection stays open.
using DeviceSession = DeviceSlot;

std::map<std::uint32_t, DeviceSession>& Sessions() {
    static std::map<std::uint32_t, DeviceSession> sessions;
    return sessions;
}

// Handle words name sessions through this table, so they fit 32 bits and a
// stale or forged one is refused rather than followed.
std::uint32_t NewSessionHandle() {
    static std::uint32_t next = 0x10000;
    auto& sessions = Sessions();
    do {
        ++next;
    } while (next == kHandleClosed || next == kHandleInvalid || sessions.count(next) != 0);
    return next;
}

bool CheckContext(const DeviceContext* context) {
    if (context == nullptr) {
        TraceWrite(kTraceDetail, "设备上下文为NULL");
        return false;
    }
    if (context->dwHandle == kHandleClosed || context->dwHandle == kHandleInvalid) {
        TraceWrite(kTraceDetail, "非法的设备句柄");
        return false;
    }
    return true;
}

std::uint32_t InvalidContext() {
    TraceWrite(kTraceDetail, "设备上下文无效");
    return kDeviceInvalid;
}

std::uint32_t InvalidPointer() {
    TraceWrite(kTraceDetail, "非法的指针值");
    return kDeviceInvalid;
}

DeviceSession* FindSession(const DeviceContext* context) {
    auto it = Sessions().find(context->dwHandle);
    return it == Sessions().end() ? nullptr : &it->second;
}

// A closed record is refreshed from a new enumeration into a buffer of our
// own; only its first record goes into the caller's context.
std::uint32_t RefreshContext(DeviceContext* context) {
    std::uint32_t size = 0;
    std::uint32_t result = EnumerateDevices(nullptr, &size);
    if (size == 0)
        return result;
    std::vector<DeviceContext> records(size / kDeviceRecordSize);
    result = EnumerateDevices(records.data(), &size);
    if (result != kDeviceOk)
        return result;
    *context = records.front();
    return kDeviceOk;
}

bool Reconnect(CommSocket* connection) {
    std::uint8_t local[4], peer[4];
    std::uint16_t localPort = 0, peerPort = 0;
    int length = 0;
    if (CommLocalAddress(connection, local, &length, &localPort) != 0)
        return false;
    CommCreate(connection, connection->kind, local, localPort);
    if (connection->handle < 0)
        return false;
    if (CommPeerAddress(connection, peer, &length, &peerPort) != 0 ||
        CommConnect(connection, peer, peerPort) != 0) {
        CommClose(connection);
        return false;
    }
    return true;
}

std::uint32_t Open(DeviceContext* context) {
    if (context == nullptr) {
        CheckContext(context);
        return InvalidContext();
    }
    if (context->dwHandle == kHandleClosed) {
        if (const std::uint32_t result = RefreshContext(context); result != kDeviceOk) {
            return result;
        }
    }
    if (!CheckContext(context))
        return InvalidContext();
    const DeviceTable& table = Devices();
    if (context->dwSlotIndex >= table.count)
        return InvalidContext();

    char identifier[9];
    const std::size_t identifierLength = ReadAtrIdentifier(context->bAtr, identifier);
    DeviceSession session = table.slots[context->dwSlotIndex];
    if (session.connection.handle != -1 || !Reconnect(&session.connection)) {
        return kDeviceExchangeFailed;
    }

    DeviceMessage message;
    MessageStart(&message, kCommandOpen);
    ItemAppend(&message, &session.record, 4);
    ItemAppend(&message, identifier, static_cast<std::uint32_t>(identifierLength));
    std::uint32_t received = 0;
    std::uint32_t status = 0;
    ItemView sessionId{};
    if (DeviceExchange(&session.connection, &message, kOpenReplyMs, &received) != 0 ||
        !ItemGetU32(message, received, 1, &status) ||
        (status == 0 && (!ItemGet(message, received, 2, &sessionId) || sessionId.length != 4))) {
        TraceWrite(kTraceDetail, "接收数据失败!");
        CommClose(&session.connection);
        return kDeviceExchangeFailed;
    }
    if (status != 0) {
        CommClose(&session.connection);
        return status;
    }
    std::memcpy(session.sessionId, sessionId.data, 4);
    const std::uint32_t handle = NewSessionHandle();
    Sessions().emplace(handle, session);
    context->dwHandle = handle;
    return kDeviceOk;
}

std::uint32_t Execute(DeviceContext* context, const char* fileName, const std::uint8_t* input,
                      std::uint32_t inputLength, std::uint8_t* output, std::uint32_t outputCapacity,
                      std::uint32_t* returnedLength) {
    if (!CheckContext(context))
        return InvalidContext();
    DeviceSession* session = FindSession(context);
    if (session == nullptr)
        return InvalidContext();
    if (fileName == nullptr || (input == nullptr && inputLength != 0) ||
        (output == nullptr && outputCapacity != 0) || returnedLength == nullptr) {
        return InvalidPointer();
    }

    // Built in full before anything is sent, so that a request too long for
    // the message is refused without touching the session.
    DeviceMessage message;
    MessageStart(&message, kCommandExecute);
    std::uint8_t lengths[8];
    StoreLe32(lengths, inputLength);
    StoreLe32(lengths + 4, outputCapacity);
    const std::size_t nameLength = std::strlen(fileName);
    std::uint8_t enciphered[kMessageSize];
    const bool fits = nameLength < kMessageSize && inputLength < kMessageSize;
    if (fits && inputLength > 0) {
        std::memcpy(enciphered, input, inputLength);
        CipherExecuteInput(session->keyByte, session->sessionId, session->key, enciphered,
                           inputLength);
    }
    if (!fits || !ItemAppend(&message, session->sessionId, 4) ||
        !ItemAppend(&message, fileName, static_cast<std::uint32_t>(nameLength)) ||
        !ItemAppend(&message, enciphered, inputLength) || !ItemAppend(&message, lengths, 4) ||
        !ItemAppend(&message, lengths + 4, 4)) {
        TraceWrite(kTraceDetail, "输入数据太长!");
        return kDeviceInvalid;
    }

    std::uint32_t received = 0;
    const int result = DeviceExchange(&session->connection, &message, kExecuteReplyMs, &received);
    if (result == kCommTimeout) {
        TraceWrite(kTraceDetail, "接收数据超时!");
        return kDeviceExecuteTimeout;
    }
    std::uint32_t status = 0;
    if (result != 0 || !ItemGetU32(message, received, 1, &status)) {
        TraceWrite(kTraceDetail, "接收数据失败!");
        return kDeviceExchangeFailed;
    }
    if (status != 0)
        return status;
    ItemView key{}, data{};
    std::uint32_t length = 0;
    if (!ItemGet(message, received, 2, &key) || key.length != 8 ||
        !ItemGet(message, received, 3, &data) || !ItemGetU32(message, received, 4, &length)) {
        TraceWrite(kTraceDetail, "接收数据失败!");
        return kDeviceExchangeFailed;
    }
    std::memcpy(session->key, key.data, 8);
    const std::uint32_t copied = data.length < outputCapacity ? data.length : outputCapacity;
    if (copied > 0)
        std::memcpy(output, data.data, copied);
    *returnedLength = length;
    return kDeviceOk;
}

std::uint32_t Close(DeviceContext* context) {
    if (!CheckContext(context))
        return InvalidContext();
    auto it = Sessions().find(context->dwHandle);
    if (it == Sessions().end())
        return InvalidContext();
    DeviceMessage message;
    MessageStart(&message, kCommandClose);
    std::uint32_t received = 0;
    DeviceExchange(&it->second.connection, &message, kCloseReplyMs, &received);
    CommClose(&it->second.connection);
    Sessions().erase(it);
    context->dwHandle = kHandleClosed;
    return kDeviceOk;
}

}  // namespace

std::uint32_t OpenDevice(DeviceContext* context) {
    std::lock_guard lock(ApiMutex());
    return Open(context);
}

std::uint32_t ExecuteFile(DeviceContext* context, const char* fileName, const std::uint8_t* input,
                          std::uint32_t inputLength, std::uint8_t* output,
                          std::uint32_t outputCapacity, std::uint32_t* returnedLength) {
    std::lock_guard lock(ApiMutex());
    return Execute(context, fileName, input, inputLength, output, outputCapacity, returnedLength);
}

std::uint32_t CloseDevice(DeviceContext* context) {
    std::lock_guard lock(ApiMutex());
    return Close(context);
}

}  // namespace deviceapi
