// Any bytes as "clicfg.ini" and as "qv7cli.ini": both programs read what
// parses, take the defaults for the rest, and keep every text field
// terminated inside its buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "deviceapi/net_config.h"
#include "keyclient/client_option.h"

namespace {

template <std::size_t N>
bool Terminated(const char (&field)[N]) {
    return std::memchr(field, '\0', N) != nullptr;
}

const std::string& Directory() {
    static const std::string dir = [] {
        char t[] = "/tmp/fuzz-config-XXXXXX";
        if (::mkdtemp(t) == nullptr)
            std::abort();
        return std::string(t);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = Directory() + "/clicfg.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    keyclient::CClientOption option({Directory()});
    option.Load("clicfg.ini");
    if (!Terminated(option.SearchList) || !Terminated(option.TransportKey) ||
        !Terminated(option.config.SearchList) || !Terminated(option.config.path))
        __builtin_trap();

    deviceapi::NetConfig config = deviceapi::ReadNetConfig(file);
    if (!Terminated(config.hostAddress) || !Terminated(config.developerId))
        __builtin_trap();
    const deviceapi::EnumerationPlan plan = deviceapi::PlanEnumeration(config);
    // Discovery never goes anywhere but the configured host or broadcast.
    if (!plan.fixedServer && config.hostAddress[0] == '\0' &&
        (plan.address[0] & plan.address[1] & plan.address[2] & plan.address[3]) != 0xFF)
        __builtin_trap();
    return 0;
}
