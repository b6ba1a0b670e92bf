// trelvikctl: the test console's connection sequence and execute page on the
// command line. Reads "qv7cli.ini" from the current directory.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "deviceapi/atr_identifier.h"
#include "deviceapi/common/debug_log.h"
#include "deviceapi/orvik4.h"
#include "resources/testconsole/string_table.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/core/execute_script.h"
#include "testconsole/core/hex_text.h"

namespace {

using deviceapi::DeviceContext;

constexpr int kExitOk = 0;
constexpr int kExitDeviceStatus = 1;
constexpr int kExitNoDevice = 2;
constexpr int kExitBadInput = 3;
constexpr int kExitUsage = 64;

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return code;
}

// The device's identifier, with bytes that are not printable shown as '?'.
std::string PrintableIdentifier(const DeviceContext& record) {
    char identifier[9];
    std::string text(identifier, deviceapi::ReadAtrIdentifier(record.bAtr, identifier));
    for (char& c : text) {
        if (c < 0x20 || c > 0x7E)
            c = '?';
    }
    return text;
}

// Size query and enumeration, as the test console's connection sequence.
bool Enumerate(std::vector<DeviceContext>* records) {
    std::uint32_t size = 0;
    std::uint32_t result = deviceapi::EnumDevices(nullptr, &size);
    if (size == 0) {
        deviceapi::TraceWrite(deviceapi::kTraceError,
                              "没有到列举硬件设备句柄，返回错误代码为0x%08X", result);
        return false;
    }
    records->resize(size / deviceapi::kDeviceRecordSize);
    result = deviceapi::EnumDevices(records->data(), &size);
    if (result != deviceapi::kDeviceOk) {
        deviceapi::TraceWrite(deviceapi::kTraceError,
                              "第二次列举硬件设备句柄失败，返回错误代码为%d",
                              static_cast<int>(result));
        return false;
    }
    records->resize(size / deviceapi::kDeviceRecordSize);
    return !records->empty();
}

int List() {
    std::vector<DeviceContext> records;
    if (!Enumerate(&records))
        return Fail(kExitNoDevice, testconsole::LoadText(testconsole::strings::kNoDevice));
    for (const DeviceContext& record : records) {
        std::printf("%u version=0x%08X id=%s atr=%s\n", record.dwSlotIndex, record.dwDeviceVersion,
                    PrintableIdentifier(record).c_str(),
                    testconsole::BytesToHexText(record.bAtr, sizeof record.bAtr).c_str());
    }
    return kExitOk;
}

// Enumeration and open of the first device, as the console connects.
int OpenFirstDevice(std::vector<DeviceContext>* records) {
    if (!Enumerate(records))
        return Fail(kExitNoDevice, testconsole::LoadText(testconsole::strings::kNoDevice));
    if (const std::uint32_t code = deviceapi::OpenDevice(&records->front());
        code != deviceapi::kDeviceOk) {
        deviceapi::TraceWrite(deviceapi::kTraceError, "打开硬件设备句柄失败，返回错误代码为%d",
                              static_cast<int>(code));
        return Fail(kExitNoDevice, testconsole::ConnectFailedMessage(code));
    }
    return kExitOk;
}

struct FileRun {
    std::uint32_t status = deviceapi::kDeviceOk;
    std::string message;  // for standard error: the status's, or the cut result's
    std::uint32_t length = 0;
    std::string result;
};

// One execute as the page runs it; the file name goes in code page 936.
FileRun RunFile(DeviceContext* device, const std::string& file, const std::string& parameters) {
    const std::vector<std::uint8_t> input = testconsole::ParameterInput(parameters);
    deviceapi::TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s，输入参数:%s，参数长度：0x%08X",
                          file.c_str(), parameters.c_str(), static_cast<unsigned>(input.size()));
    std::uint8_t output[testconsole::kResultCapacity] = {};
    FileRun run;
    run.status = deviceapi::ExecuteFile(device, testconsole::TextOnWire(file).c_str(), input.data(),
                                        static_cast<std::uint32_t>(input.size()), output,
                                        sizeof output, &run.length);
    if (run.status != deviceapi::kDeviceOk) {
        deviceapi::TraceWrite(deviceapi::kTraceError, "执行文件%s错误，返回错误代码为0x%08X",
                              file.c_str(), run.status);
        run.message = testconsole::ExecuteStatusMessage(run.status, file);
        run.length = 0;
        return run;
    }
    if (run.length > testconsole::kResultCapacity) {
        run.length = testconsole::kResultCapacity;
        run.message = testconsole::LoadText(testconsole::strings::kResultTooLong);
    }
    run.result = testconsole::BytesToHexText(output, run.length);
    deviceapi::TraceWrite(deviceapi::kTraceDetail, "执行文件%s成功，返回结果为%s,长度为%d",
                          file.c_str(), run.result.c_str(), static_cast<int>(run.length));
    return run;
}

int Exec(const std::string& file, const std::string& parameters) {
    deviceapi::TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s", file.c_str());
    // Checked before anything goes on the network, as the execute page does.
    auto error = testconsole::CheckExecuteRequest(file, parameters);
    if (error == testconsole::ExecuteRequestError::None)
        error = testconsole::CheckParameterDigits(parameters);
    if (error != testconsole::ExecuteRequestError::None)
        return Fail(kExitBadInput, testconsole::ExecuteRequestMessage(error));
    std::vector<DeviceContext> records;
    if (const int code = OpenFirstDevice(&records); code != kExitOk)
        return code;
    const FileRun run = RunFile(&records[0], file, parameters);
    deviceapi::CloseDevice(&records[0]);
    if (run.status != deviceapi::kDeviceOk)
        return Fail(kExitDeviceStatus, run.message);
    if (!run.message.empty())
        std::fprintf(stderr, "%s\n", run.message.c_str());
    std::printf("length=%u\nresult=%s\n", run.length, run.result.c_str());
    return kExitOk;
}

int Run(const std::string& scriptFile) {
    std::string text;
    if (scriptFile.empty() || scriptFile == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(scriptFile, std::ios::binary);
        if (!in)
            return Fail(kExitBadInput, testconsole::LoadTextWithName(
                                           testconsole::strings::kCannotReadScript, scriptFile));
        std::ostringstream read;
        read << in.rdbuf();
        text = read.str();
    }
    // Every line is checked before the device is touched.
    const testconsole::ExecuteScript script = testconsole::ParseExecuteScript(text);
    for (const testconsole::ScriptProblem& problem : script.problems)
        std::fprintf(stderr, "line %zu: %s\n", problem.line, problem.message.c_str());
    if (!script.problems.empty())
        return kExitBadInput;

    std::vector<DeviceContext> records;
    if (const int code = OpenFirstDevice(&records); code != kExitOk)
        return code;
    int exitCode = kExitOk;
    for (const testconsole::ScriptStep& step : script.steps) {
        deviceapi::TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s", step.fileName.c_str());
        const FileRun run = RunFile(&records[0], step.fileName, step.parameters);
        if (!run.message.empty())
            std::fprintf(stderr, "line %zu: %s\n", step.line, run.message.c_str());
        if (run.status == deviceapi::kDeviceOk) {
            std::printf("%zu ok length=%u result=%s\n", step.line, run.length, run.result.c_str());
        } else {
            std::printf("%zu error status=0x%08X\n", step.line, run.status);
            exitCode = kExitDeviceStatus;
        }
    }
    deviceapi::CloseDevice(&records[0]);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // Off unless asked for, as the test console starts.
    deviceapi::ResetTrace(0, 0);
    deviceapi::SetTraceLevel(deviceapi::kTraceDetail);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(testconsole::LoadText(testconsole::strings::kUsage).c_str(), stdout);
            return kExitOk;
        }
        if (arg == "--trace") {
            deviceapi::SetTraceEnabled(1);
        } else {
            args.push_back(arg);
        }
    }
    if (args.size() == 1 && args[0] == "list")
        return List();
    if ((args.size() == 2 || args.size() == 3) && args[0] == "exec") {
        return Exec(args[1], args.size() == 3 ? args[2] : std::string());
    }
    if ((args.size() == 1 || args.size() == 2) && args[0] == "run")
        return Run(args.size() == 2 ? args[1] : std::string());
    std::fputs(testconsole::LoadText(testconsole::strings::kUsage).c_str(), stderr);
    return kExitUsage;
}
