#include "platform/adapter_address.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace platform {

bool FirstAdapterAddress(HardwareAddress* address, std::string* error) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        if (error)
            *error = std::string("cannot list network interfaces: ") + std::strerror(errno);
        return false;
    }
    unsigned best_index = std::numeric_limits<unsigned>::max();
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET)
            continue;
        if (it->ifa_flags & IFF_LOOPBACK)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        if (ll->sll_halen != 6)
            continue;
        auto index = static_cast<unsigned>(ll->sll_ifindex);
        if (index < best_index) {
            best_index = index;
            std::memcpy(address->data(), ll->sll_addr, 6);
        }
    }
    ::freeifaddrs(list);
    if (best_index == std::numeric_limits<unsigned>::max()) {
        if (error)
            *error = "no network interface with a 6-byte hardware address besides loopback";
        return false;
    }
    return true;
}

}  // namespace platform
