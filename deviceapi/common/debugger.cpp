#include "deviceapi/common/debugger.h"

#include <csignal>
#include <fstream>
#include <string>

namespace deviceapi {
namespace {

bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::stol(line.substr(10)) != 0;
    }
    return false;
}

}  // namespace

void BreakIntoDebugger() {
    // Without a debugger SIGTRAP would end the process.
    if (DebuggerAttached())
        std::raise(SIGTRAP);
}

}  // namespace deviceapi
