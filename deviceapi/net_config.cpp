#include "deviceapi/net_config.h"

#include <cstdlib>
#include <cstring>

#include "platform/ini_profile.h"

namespace deviceapi {
namespace {
constexpr char kSection[] = "NET_CONFIG";
}  // namespace

NetConfig ReadNetConfig(const std::string& file) {
    NetConfig config{};
    platform::ProfileString(kSection, "HOSTADDR", "", config.hostAddress, sizeof config.hostAddress,
                            file);
    platform::ProfileString(kSection, "DEVELOPERID", "ALL", config.developerId,
                            sizeof config.developerId, file);
    config.udpPort = platform::ProfileInt(kSection, "UDPPORT", 7900, file);
    config.tcpPort = platform::ProfileInt(kSection, "TCPPORT", 0, file);
    return config;
}

void ParseDottedAddress(char* text, std::uint8_t* output, char separator, int count) {
    std::memset(output, 0, static_cast<std::size_t>(count));
    const int base = separator == '.' ? 10 : 16;
    char* part = text;
    for (int i = 0; i < count && part != nullptr; ++i) {
        char* next = i + 1 < count ? std::strchr(part, separator) : nullptr;
        if (next != nullptr)
            *next++ = '\0';
        output[i] = static_cast<std::uint8_t>(std::strtoul(part, nullptr, base));
        part = next;
    }
}

EnumerationPlan PlanEnumeration(const NetConfig& config) {
    EnumerationPlan plan{};
    const bool haveHost = config.hostAddress[0] != '\0';
    const auto tcpPort = static_cast<std::uint16_t>(config.tcpPort & 0xFFFF);
    plan.fixedServer = haveHost && tcpPort != 0;
    if (haveHost) {
        char text[sizeof config.hostAddress];
        std::memcpy(text, config.hostAddress, sizeof text);
        ParseDottedAddress(text, plan.address, '.', 4);
    } else {
        std::memset(plan.address, 0xFF, sizeof plan.address);  // broadcast
    }
    plan.port = plan.fixedServer ? tcpPort : static_cast<std::uint16_t>(config.udpPort & 0xFFFF);
    return plan;
}

}  // namespace deviceapi
