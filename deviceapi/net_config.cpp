#include "deviceapi/net_config.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/config_folders.h"
#include "platform/ini_profile.h"

namespace deviceapi {
namespace {

constexpr char kSection[] = "NET_CONFIG";

// A look-up shared between the caller, who may stop waiting, and the thread
// that does it, which finishes on its own.
struct LookUp {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<in_addr> address;
};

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

std::string NetConfigFile(const std::vector<std::string>& folders) {
    return platform::ChooseConfigFolder(folders, {kNetConfigFile}) + "/" + kNetConfigFile;
}

EnumerationPlan PlanEnumeration(const NetConfig& config) {
    EnumerationPlan plan{};
    plan.host = config.hostAddress;
    const auto tcpPort = static_cast<std::uint16_t>(config.tcpPort & 0xFFFF);
    plan.fixedServer = !plan.host.empty() && tcpPort != 0;
    in_addr dotted{};
    if (plan.host.empty()) {
        std::memset(plan.address, 0xFF, sizeof plan.address);  // broadcast
    } else if (::inet_pton(AF_INET, plan.host.c_str(), &dotted) == 1) {
        std::memcpy(plan.address, &dotted, sizeof plan.address);
    } else {
        plan.byName = true;  // never an address made up from part of a name
    }
    plan.port = plan.fixedServer ? tcpPort : static_cast<std::uint16_t>(config.udpPort & 0xFFFF);
    return plan;
}

std::optional<Endpoint> ResolveHostName(const std::string& host, std::uint16_t port,
                                        std::chrono::milliseconds limit) {
    auto lookUp = std::make_shared<LookUp>();
    try {
        // The resolver has no time-out of its own: a thread of its own lets
        // the caller stop waiting at the limit.
        std::thread([lookUp, host] {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            std::optional<in_addr> address;
            if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found != nullptr) {
                address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
                ::freeaddrinfo(found);
            }
            std::lock_guard lock(lookUp->mutex);
            lookUp->address = address;
            lookUp->finished = true;
            lookUp->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    std::unique_lock lock(lookUp->mutex);
    if (!lookUp->done.wait_for(lock, limit, [&] { return lookUp->finished; }) || !lookUp->address) {
        return std::nullopt;
    }
    Endpoint endpoint{};
    std::memcpy(endpoint.address, &*lookUp->address, 4);
    endpoint.port = port;
    return endpoint;
}

}  // namespace deviceapi
