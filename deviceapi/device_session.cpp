#include <cstring>
#include <memory>
#include <vector>

#include "deviceapi/atr_identifier.h"
#include "deviceapi/common/debug_log.h"
#include "deviceapi/device_api.h"
#include "deviceapi/device_message.h"
#include "deviceapi/execute_cipher.h"

namespace deviceapi {
namespace {

constexpr char kTextReset[] = "连接已重置，需要重新连接设备";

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

}  // namespace

// Handle words name sessions through the table, so they fit 32 bits and a
// stale or forged one is refused rather than followed.
std::uint32_t DeviceApi::NewSessionHandle() {
    std::uint32_t handle;
    do {
        lastHandle_ = lastHandle_ >= 0x7FFFFFFE ? 1 : lastHandle_ + 1;
        handle = kSessionHandleBit | lastHandle_;
    } while (sessions_.count(handle) != 0);
    return handle;
}

// A closed record is refreshed from a new enumeration into a buffer of our
// own; only its first record goes into the caller's context.
std::uint32_t DeviceApi::RefreshContext(DeviceContext* context) {
    std::uint32_t size = 0;
    std::uint32_t result = Enumerate(nullptr, &size);
    if (size == 0)
        return result;
    std::vector<DeviceContext> records(size / kDeviceRecordSize);
    result = Enumerate(records.data(), &size);
    if (result != kDeviceOk)
        return result;
    *context = records.front();
    return kDeviceOk;
}

void DeviceApi::Release(std::map<std::uint32_t, Session>::iterator session) {
    Session& s = session->second;
    if (!s.broken && s.connection.IsOpen() && !s.connection.HasPendingInput()) {
        auto message = std::make_unique<DeviceMessage>();
        MessageStart(message.get(), kCommandClose);
        std::uint32_t received = 0;
        DeviceExchange(s.connection, message.get(), kMessageSize, Until(setup_.timeouts.closeMs),
                       &received);
    }
    sessions_.erase(session);  // its connection closes with it
}

std::uint32_t DeviceApi::Open(DeviceContext* context) {
    if (context == nullptr) {
        CheckContext(context);
        return InvalidContext();
    }
    // A context that is open already gives up its session first, so that no
    // connection is left behind.
    const auto open = sessions_.find(context->dwHandle);
    const bool reopening = open != sessions_.end();
    if (reopening) {
        Release(open);
    } else if (context->dwHandle == kHandleClosed) {
        if (const std::uint32_t result = RefreshContext(context); result != kDeviceOk)
            return result;
    }
    if (!reopening && !CheckContext(context))
        return InvalidContext();
    // Whatever happens now, the released session's handle names nothing.
    auto closed = [&](std::uint32_t result) {
        if (reopening)
            context->dwHandle = kHandleClosed;
        return result;
    };
    if (context->dwSlotIndex >= slots_.size())
        return closed(InvalidContext());

    char identifier[9];
    const std::size_t identifierLength = ReadAtrIdentifier(context->bAtr, identifier);
    const CommDeadline deadline = Until(setup_.timeouts.openMs);
    Session session;
    session.slotIndex = context->dwSlotIndex;
    session.connection = CommSocket::Stream();
    if (session.connection.Connect(slots_[context->dwSlotIndex], deadline) != 0) {
        TraceWrite(kTraceDetail, "连接主机失败!");
        return closed(kDeviceExchangeFailed);
    }

    auto message = std::make_unique<DeviceMessage>();
    MessageStart(message.get(), kCommandOpen);
    // The first word of an empty record, as the servers expect it.
    const std::uint8_t slotWord[4] = {};
    ItemAppend(message.get(), slotWord, 4);
    ItemAppend(message.get(), identifier, static_cast<std::uint32_t>(identifierLength));
    std::uint32_t received = 0;
    std::uint32_t status = 0;
    ItemView sessionId{};
    if (DeviceExchange(session.connection, message.get(), kMessageSize, deadline, &received) != 0 ||
        !ItemGetU32(*message, received, 1, &status) ||
        (status == 0 && (!ItemGet(*message, received, 2, &sessionId) || sessionId.length != 4))) {
        TraceWrite(kTraceDetail, "接收数据失败!");
        return closed(kDeviceExchangeFailed);
    }
    if (status != 0)
        return closed(status);
    std::memcpy(session.sessionId, sessionId.data, 4);
    const std::uint32_t handle = NewSessionHandle();
    sessions_.emplace(handle, std::move(session));
    context->dwHandle = handle;
    return kDeviceOk;
}

std::uint32_t DeviceApi::Execute(DeviceContext* context, const char* fileName,
                                 const std::uint8_t* input, std::uint32_t inputLength,
                                 std::uint8_t* output, std::uint32_t outputCapacity,
                                 std::uint32_t* returnedLength) {
    if (!CheckContext(context))
        return InvalidContext();
    const auto found = sessions_.find(context->dwHandle);
    if (found == sessions_.end())
        return InvalidContext();
    Session& session = found->second;
    if (fileName == nullptr || (input == nullptr && inputLength != 0) ||
        (output == nullptr && outputCapacity != 0) || returnedLength == nullptr) {
        return InvalidPointer();
    }
    if (session.broken) {
        TraceWrite(kTraceDetail, "%s", kTextReset);
        return kDeviceExchangeFailed;
    }
    // From here on a reply that is missing, late, incomplete or of another
    // request ends the session: its later replies could not be told apart.
    auto broken = [&](std::uint32_t result, const char* text) {
        TraceWrite(kTraceDetail, "%s", text);
        session.connection.Close();
        session.broken = true;
        TraceWrite(kTraceDetail, "%s", kTextReset);
        return result;
    };

    // Built in full before anything is sent, so that a request too long for
    // the message is refused without touching the session.
    auto message = std::make_unique<DeviceMessage>();
    MessageStart(message.get(), kCommandExecute);
    std::uint8_t lengths[8];
    StoreLe32(lengths, inputLength);
    StoreLe32(lengths + 4, outputCapacity);
    const std::size_t nameLength = std::strlen(fileName);
    std::uint8_t enciphered[kMessageSize];
    const bool fits = nameLength < kMessageSize && inputLength < kMessageSize;
    if (fits && inputLength > 0) {
        std::memcpy(enciphered, input, inputLength);
        CipherExecuteInput(0, session.sessionId, session.key, enciphered, inputLength);
    }
    if (!fits || !ItemAppend(message.get(), session.sessionId, 4) ||
        !ItemAppend(message.get(), fileName, static_cast<std::uint32_t>(nameLength)) ||
        !ItemAppend(message.get(), enciphered, inputLength) ||
        !ItemAppend(message.get(), lengths, 4) || !ItemAppend(message.get(), lengths + 4, 4)) {
        TraceWrite(kTraceDetail, "输入数据太长!");
        return kDeviceInvalid;
    }

    if (session.connection.HasPendingInput())
        return broken(kDeviceExchangeFailed, "连接上有未请求的数据!");
    std::uint32_t received = 0;
    const int result = DeviceExchange(session.connection, message.get(), kMessageSize,
                                      Until(setup_.timeouts.executeMs), &received);
    if (result == kCommTimeout)
        return broken(kDeviceExecuteTimeout, "接收数据超时!");
    if (result == kCommStopped)
        return broken(kDeviceExchangeFailed, "调用方不再等待应答!");
    std::uint32_t status = 0;
    if (result != 0 || !ItemGetU32(*message, received, 1, &status))
        return broken(kDeviceExchangeFailed, "接收数据失败!");
    if (status != 0)
        return status;
    ItemView key{}, data{};
    std::uint32_t length = 0;
    if (!ItemGet(*message, received, 2, &key) || key.length != 8 ||
        !ItemGet(*message, received, 3, &data) || !ItemGetU32(*message, received, 4, &length)) {
        return broken(kDeviceExchangeFailed, "接收数据失败!");
    }
    // Every successful execute hands out a new key. A reply that brings back
    // the key this request was enciphered with is the answer to an earlier
    // request, sent again: taking it would shift every later answer.
    if (std::memcmp(key.data, session.key, 8) == 0)
        return broken(kDeviceExchangeFailed,
                      "应答中的新密钥与请求所用的密钥相同，不是此请求的应答!");
    std::memcpy(session.key, key.data, 8);
    const std::uint32_t copied = data.length < outputCapacity ? data.length : outputCapacity;
    if (copied > 0)
        std::memcpy(output, data.data, copied);
    *returnedLength = length;
    return kDeviceOk;
}

std::uint32_t DeviceApi::Close(DeviceContext* context) {
    if (!CheckContext(context))
        return InvalidContext();
    const auto found = sessions_.find(context->dwHandle);
    if (found == sessions_.end())
        return InvalidContext();
    Release(found);
    context->dwHandle = kHandleClosed;
    return kDeviceOk;
}

}  // namespace deviceapi
