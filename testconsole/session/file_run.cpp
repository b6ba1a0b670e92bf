/*
 * Formats the trace line and the script output lines of a finished run.
 */
#include "testconsole/session/file_run.h"

#include <cstdio>

#include "deviceapi/common/debug_log.h"

namespace testconsole {

using deviceapi::TraceWrite;

void TraceRunResult(const std::string& fileName, const FileRun& run) {
    TraceWrite(deviceapi::kTraceDetail, "执行文件%s成功，返回结果为%s,长度为%d", fileName.c_str(),
               run.result.c_str(), static_cast<int>(run.length));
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
