#pragma once
// Runs of program files on an open device, as the execute page makes them,
// and the lines `trelvikctl run` and the console's script action print for
// them. Texts are UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "deviceapi/orvik4.h"
#include "testconsole/core/execute_script.h"

namespace testconsole {

struct FileRun {
    std::uint32_t status = deviceapi::kDeviceOk;
    std::uint32_t length = 0;  // at most 512; 0 after a status
    std::string result;        // the output as hexadecimal text
    std::string message;       // the status's message, or that the result was cut
    std::string hint;          // after a time-out or a lost connection: reconnect
};

// One execute of a checked file name and parameter text: input bytes as the
// page makes them, the file name in code page 936, with the page's trace
// lines of the run and of a status.
FileRun RunFile(deviceapi::DeviceContext* device, const std::string& fileName,
                const std::string& parameters);

// The page's trace line of a run whose result has been shown.
void TraceRunResult(const std::string& fileName, const FileRun& run);

// One line of a script, with every trace line the page writes for a run.
FileRun RunScriptStep(deviceapi::DeviceContext* device, const ScriptStep& step);

// "<line> ok length=<n> result=<hex>" or "<line> error status=0x<8 hex>".
std::string OutcomeLine(std::size_t line, const FileRun& run);

// "line <n>: <message>", for a line that cannot run or its status's message.
std::string LineMessage(std::size_t line, const std::string& message);

}  // namespace testconsole
