/*
 * Keeps the records of the last enumeration and a pointer to the one opened among them, and drives
 * the device API through them. Connect enumerates, which first releases whatever was open. It then
 * lists the records as ListedDevice, matches an earlier choice by server and answer-to-reset, and
 * opens that record or the first. Run executes files on the opened record and sets a reconnect
 * flag when a status ends the session. Only Release clears that flag, whether through Connect,
 * Enumerate, Close or the destructor.
 */
#include "testconsole/session/device_connection.h"

#include <algorithm>
#include <cstdio>

#include "deviceapi/atr_identifier.h"
#include "resources/testconsole/string_table.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/core/hex_text.h"
#include "testconsole/session/trace_site.h"

namespace testconsole {

using deviceapi::kTraceDetail;
using deviceapi::kTraceError;
using deviceapi::TraceWrite;

namespace {

// The identifier of the record's answer-to-reset, '?' for every byte that is
// not printable ASCII.
std::string DeviceIdentifier(const deviceapi::DeviceContext& record) {
    char identifier[9];
    // The value ReadAtrIdentifier returns is used as the number of characters to take from
    // `identifier`.
    std::string text(identifier, deviceapi::ReadAtrIdentifier(record.bAtr, identifier));
    for (char& c : text) {
        // Bytes above 0x7E fail one test or the other, whether char is signed or not.
        if (c < 0x20 || c > 0x7E)
            c = '?';
    }
    return text;
}

}  // namespace

std::string ConnectOutcome::FailureMessage() const {
    if (result == deviceapi::kDeviceOk)
        return {};
    return devices.empty() ? LoadText(strings::kNoDevice) : ConnectFailedMessage(result);
}

DeviceConnection::DeviceConnection(deviceapi::DeviceApi& api) : api_(api) {}

DeviceConnection::~DeviceConnection() {
    // The trace line is written only when records were still held, so a connection that never
    // enumerated closes without one.
    if (Release({}))
        TRACE_HERE(kTraceDetail, "关闭卡片句柄");
}

bool DeviceConnection::Release(std::stop_token stop) {
    // Only an opened record is closed; one that failed to open is just let go.
    if (open_ != nullptr)
        api_.CloseDevice(open_, std::move(stop));
    // open_ points into records_, so it is cleared before records_ is freed; the reconnect flag
    // belongs to that session and is reset with it.
    open_ = nullptr;
    mustReconnect_ = false;
    const bool held = !records_.empty();
    records_.clear();
    return held;
}

void DeviceConnection::Close(std::stop_token stop) {
    Release(std::move(stop));
}

std::uint32_t DeviceConnection::Enumerate(std::stop_token stop) {
    if (Release(stop))
        TRACE_HERE(kTraceDetail, "关闭原来的卡片句柄");
    TRACE_HERE(kTraceDetail, "准备第一次列举硬件设备句柄，得到存储大小");
    records_.assign(deviceapi::kDeviceSlots, deviceapi::DeviceContext{});
    // `size` goes in as the room in bytes and comes back as the bytes EnumDevices filled; three
    // records reported leave three entries.
    std::uint32_t size = static_cast<std::uint32_t>(records_.size() * deviceapi::kDeviceRecordSize);
    const std::uint32_t result = api_.EnumDevices(records_.data(), &size, std::move(stop));
    records_.resize(result == deviceapi::kDeviceOk ? size / deviceapi::kDeviceRecordSize : 0);
    if (records_.empty())
        TRACE_HERE(kTraceError, "没有到列举硬件设备句柄，返回错误代码为0x%08X", result);
    return result;
}

std::vector<ListedDevice> DeviceConnection::Devices() {
    std::vector<ListedDevice> devices;
    for (const deviceapi::DeviceContext& record : records_) {
        ListedDevice& device = devices.emplace_back();
        device.slot = record.dwSlotIndex;
        device.version = record.dwDeviceVersion;
        device.identifier = DeviceIdentifier(record);
        // A slot whose server is not known leaves `server` empty, and DeviceChoice compares that
        // empty text as it is.
        if (const auto server = api_.SlotServer(record.dwSlotIndex)) {
            char text[32];
            std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", server->address[0],
                          server->address[1], server->address[2], server->address[3], server->port);
            device.server = text;
        }
        std::copy(std::begin(record.bAtr), std::end(record.bAtr), device.atr.begin());
    }
    return devices;
}

ConnectOutcome DeviceConnection::Connect(const std::optional<DeviceChoice>& choice,
                                         std::stop_token stop) {
    TRACE_HERE(kTraceDetail, "准备重新连接卡片");
    TRACE_HERE(kTraceDetail, "准备关闭硬件设备句柄");
    ConnectOutcome outcome;
    outcome.result = Enumerate(stop);
    outcome.devices = Devices();
    if (records_.empty())
        return outcome;

    // The device the user chose when this enumeration lists it, else the first.
    int chosen = 0;
    if (choice) {
        const auto found = std::find_if(
            outcome.devices.begin(), outcome.devices.end(),
            [&](const ListedDevice& device) { return DeviceChoice::Of(device) == *choice; });
        if (found != outcome.devices.end())
            chosen = static_cast<int>(found - outcome.devices.begin());
    }
    TRACE_HERE(kTraceDetail, "第二次列举硬件设备句柄成功，开始打开硬件设备句柄");
    // open_ stays null until OpenDevice succeeds, so Release never closes a record that failed to
    // open.
    deviceapi::DeviceContext* record = &records_[chosen];
    outcome.result = api_.OpenDevice(record, std::move(stop));
    if (outcome.result != deviceapi::kDeviceOk) {
        TRACE_HERE(kTraceError, "打开硬件设备句柄失败，返回错误代码为%d",
                   static_cast<int>(outcome.result));
        return outcome;
    }
    open_ = record;
    outcome.open = chosen;
    TRACE_HERE(kTraceDetail, "打开硬件设备句柄成功");
    if (record->dwDeviceVersion >= 0x20000)
        TRACE_HERE(kTraceDetail, "该硬件设备内的Vantok为2.0版");
    return outcome;
}

FileRun DeviceConnection::Run(const std::string& fileName, const std::string& parameters,
                              std::stop_token stop) {
    const std::vector<std::uint8_t> input = ParameterInput(parameters);
    TraceWrite(kTraceDetail, "准备执行文件%s，输入参数:%s，参数长度：0x%08X", fileName.c_str(),
               parameters.c_str(), static_cast<unsigned>(input.size()));
    // The zeroed buffer's full size is passed to ExecuteFile as the room for output.
    std::uint8_t output[kResultCapacity] = {};
    FileRun run;
    run.status = api_.ExecuteFile(open_, TextOnWire(fileName).c_str(), input.data(),
                                  static_cast<std::uint32_t>(input.size()), output, sizeof output,
                                  &run.length, std::move(stop));
    if (run.status != deviceapi::kDeviceOk) {
        TraceWrite(kTraceError, "执行文件%s错误，返回错误代码为0x%08X", fileName.c_str(),
                   run.status);
        run.message = ExecuteStatusMessage(run.status, fileName);
        run.hint = ReconnectHint(run.status);
        // Once set, the flag stays set across later runs; the open_ check keeps a run without an
        // open device from asking for a reconnect.
        mustReconnect_ = mustReconnect_ || (open_ != nullptr && EndsTheSession(run.status));
        run.length = 0;
        return run;
    }
    // A reported length above the buffer is cut to the buffer; the kept bytes are still shown,
    // together with the message that the result was cut.
    if (run.length > kResultCapacity) {
        run.length = kResultCapacity;
        run.message = LoadText(strings::kResultTooLong);
    }
    run.result = BytesToHexText(output, run.length);
    return run;
}

FileRun DeviceConnection::RunScriptStep(const ScriptStep& step, std::stop_token stop) {
    TraceWrite(kTraceDetail, "准备执行文件%s", step.fileName.c_str());
    const FileRun run = Run(step.fileName, step.parameters, std::move(stop));
    // A failing run has already written its error trace inside Run, so only a success adds the
    // result line.
    if (run.status == deviceapi::kDeviceOk)
        TraceRunResult(step.fileName, run);
    return run;
}

}  // namespace testconsole
