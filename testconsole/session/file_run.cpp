#include "testconsole/session/file_run.h"

#include <cstdio>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "resources/testconsole/string_table.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/core/hex_text.h"

namespace testconsole {

using deviceapi::TraceWrite;

FileRun RunFile(deviceapi::DeviceContext* device, const std::string& fileName,
                const std::string& parameters) {
    const std::vector<std::uint8_t> input = ParameterInput(parameters);
    TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s，输入参数:%s，参数长度：0x%08X",
               fileName.c_str(), parameters.c_str(), static_cast<unsigned>(input.size()));
    std::uint8_t output[kResultCapacity] = {};
    FileRun run;
    run.status = deviceapi::ExecuteFile(device, TextOnWire(fileName).c_str(), input.data(),
                                        static_cast<std::uint32_t>(input.size()), output,
                                        sizeof output, &run.length);
    if (run.status != deviceapi::kDeviceOk) {
        TraceWrite(deviceapi::kTraceError, "执行文件%s错误，返回错误代码为0x%08X", fileName.c_str(),
                   run.status);
        run.message = ExecuteStatusMessage(run.status, fileName);
        run.hint = ReconnectHint(run.status);
        run.length = 0;
        return run;
    }
    if (run.length > kResultCapacity) {
        run.length = kResultCapacity;
        run.message = LoadText(strings::kResultTooLong);
    }
    run.result = BytesToHexText(output, run.length);
    return run;
}

void TraceRunResult(const std::string& fileName, const FileRun& run) {
    TraceWrite(deviceapi::kTraceDetail, "执行文件%s成功，返回结果为%s,长度为%d", fileName.c_str(),
               run.result.c_str(), static_cast<int>(run.length));
}

FileRun RunScriptStep(deviceapi::DeviceContext* device, const ScriptStep& step) {
    TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s", step.fileName.c_str());
    const FileRun run = RunFile(device, step.fileName, step.parameters);
    if (run.status == deviceapi::kDeviceOk)
        TraceRunResult(step.fileName, run);
    return run;
}

std::string OutcomeLine(std::size_t line, const FileRun& run) {
    char text[64];
    if (run.status != deviceapi::kDeviceOk) {
        std::snprintf(text, sizeof text, "%zu error status=0x%08X", line,
                      static_cast<unsigned>(run.status));
        return text;
    }
    std::snprintf(text, sizeof text, "%zu ok length=%u result=", line,
                  static_cast<unsigned>(run.length));
    return text + run.result;
}

std::string LineMessage(std::size_t line, const std::string& message) {
    return "line " + std::to_string(line) + ": " + message;
}

}  // namespace testconsole
