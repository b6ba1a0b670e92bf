// trelvikctl: the test console's connection sequence and execute page on the
// command line. Reads "qv7cli.ini" as the console does.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/orvik4.h"
#include "resources/testconsole/string_table.h"
#include "resources/testconsole/translations.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/core/execute_script.h"
#include "testconsole/core/hex_text.h"
#include "testconsole/session/device_list.h"
#include "testconsole/session/file_run.h"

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

// The connection sequence's enumeration, with its trace line on a failure.
bool Enumerate(std::vector<DeviceContext>* records) {
    const std::uint32_t result = testconsole::EnumerateDevices(records);
    if (result != deviceapi::kDeviceOk) {
        deviceapi::TraceWrite(deviceapi::kTraceError,
                              "没有到列举硬件设备句柄，返回错误代码为0x%08X", result);
    }
    return !records->empty();
}

int List() {
    std::vector<DeviceContext> records;
    if (!Enumerate(&records))
        return Fail(kExitNoDevice, testconsole::LoadText(testconsole::strings::kNoDevice));
    for (const DeviceContext& record : records) {
        std::printf("%u version=0x%08X id=%s atr=%s\n", record.dwSlotIndex, record.dwDeviceVersion,
                    testconsole::DeviceIdentifier(record).c_str(),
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

int Exec(const std::string& file, const std::string& parameters) {
    deviceapi::TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s", file.c_str());
    // Checked before anything goes on the network, as the execute page does.
    auto error = testconsole::CheckExecuteRequest(file, parameters);
    if (error == testconsole::ExecuteRequestError::kNone)
        error = testconsole::CheckParameterDigits(parameters);
    if (error != testconsole::ExecuteRequestError::kNone)
        return Fail(kExitBadInput, testconsole::ExecuteRequestMessage(error));
    std::vector<DeviceContext> records;
    if (const int code = OpenFirstDevice(&records); code != kExitOk)
        return code;
    const testconsole::FileRun run = testconsole::RunFile(&records[0], file, parameters);
    deviceapi::CloseDevice(&records[0]);
    // After a time-out or a lost connection, the console's line on it too.
    if (run.status != deviceapi::kDeviceOk)
        return Fail(kExitDeviceStatus,
                    run.hint.empty() ? run.message : run.message + "\n" + run.hint);
    testconsole::TraceRunResult(file, run);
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
        std::fprintf(stderr, "%s\n",
                     testconsole::LineMessage(problem.line, problem.message).c_str());
    if (!script.problems.empty())
        return kExitBadInput;

    std::vector<DeviceContext> records;
    if (const int code = OpenFirstDevice(&records); code != kExitOk)
        return code;
    int exitCode = kExitOk;
    for (const testconsole::ScriptStep& step : script.steps) {
        const testconsole::FileRun run = testconsole::RunScriptStep(&records[0], step);
        for (const std::string& message : {run.message, run.hint}) {
            if (!message.empty())
                std::fprintf(stderr, "%s\n", testconsole::LineMessage(step.line, message).c_str());
        }
        std::printf("%s\n", testconsole::OutcomeLine(step.line, run).c_str());
        if (run.status != deviceapi::kDeviceOk)
            exitCode = kExitDeviceStatus;
    }
    deviceapi::CloseDevice(&records[0]);
    return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    // Messages in the user's language, through Qt's translators.
    QCoreApplication application(argc, argv);
    testconsole::InstallTranslations();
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
