#pragma once
// The outcome of a run of a program file on the open device, and the lines
// `trelvikctl run` and the console's script action print for it. Texts are
// UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "deviceapi/orvik4.h"

namespace testconsole {

struct FileRun {
    std::uint32_t status = deviceapi::kDeviceOk;
    std::uint32_t length = 0;  // at most 512; 0 after a status
    std::string result;        // the output as hexadecimal text
    std::string message;       // the status's message, or that the result was cut
    std::string hint;          // after a time-out or a lost connection: reconnect
};

// The page's trace line of a run whose result has been shown.
void TraceRunResult(const std::string& fileName, const FileRun& run);

// "<line> ok length=<n> result=<hex>" or "<line> error status=0x<8 hex>".
std::string OutcomeLine(std::size_t line, const FileRun& run);

// "line <n>: <message>", for a line that cannot run or its status's message.
std::string LineMessage(std::size_t line, const std::string& message);

}  // namespace testconsole
