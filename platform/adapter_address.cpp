/*
 * Picks the six-byte hardware address this machine is known by. FirstAdapterAddress walks the
 * system's interface list and keeps each link-layer entry as an AdapterEntry of index, flags and
 * address bytes. It then hands the whole list to ChooseAdapterAddress, which orders it by index
 * and tries a strict pass and then a looser one.
 */
#include "platform/adapter_address.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

std::optional<HardwareAddress> ChooseAdapterAddress(std::vector<AdapterEntry> adapters) {
    // Stable, so entries sharing an index keep the order the system listed them in. Example: lo 1,
    // eth0 2 (down), wlan0 3 (up) gives wlan0; with wlan0 down as well, the second pass gives
    // eth0.
    std::stable_sort(
        adapters.begin(), adapters.end(),
        [](const AdapterEntry& a, const AdapterEntry& b) { return a.index < b.index; });
    const auto candidate = [](const AdapterEntry& a) {
        return (a.flags & IFF_LOOPBACK) == 0 && a.hardwareAddress.size() == 6;
    };
    // A down or virtual interface with a blank address is nothing an
    // administrator would recognise this client by.
    const auto recognisable = [&](const AdapterEntry& a) {
        return candidate(a) && (a.flags & IFF_UP) != 0 &&
               std::any_of(a.hardwareAddress.begin(), a.hardwareAddress.end(),
                           [](std::uint8_t b) { return b != 0; });
    };
    auto chosen = std::find_if(adapters.begin(), adapters.end(), recognisable);
    if (chosen == adapters.end()) {
        chosen = std::find_if(adapters.begin(), adapters.end(), candidate);
    }
    if (chosen == adapters.end()) {
        return std::nullopt;
    }
    HardwareAddress address{};
    std::copy(chosen->hardwareAddress.begin(), chosen->hardwareAddress.end(), address.begin());
    return address;
}

bool FirstAdapterAddress(HardwareAddress* address, std::string* error) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        if (error)
            *error = std::string("cannot list network interfaces: ") + std::strerror(errno);
        return false;
    }
    std::vector<AdapterEntry> adapters;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // Only AF_PACKET entries carry a hardware address; the entries for an interface's IP
        // addresses are passed over.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET)
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        // The reported length is capped at the size of the sll_addr field, so the copy never reads
        // past it; lengths other than 6 are kept here and rejected later by the candidate test.
        const std::size_t length = std::min<std::size_t>(ll->sll_halen, sizeof ll->sll_addr);
        adapters.push_back({static_cast<unsigned>(ll->sll_ifindex), it->ifa_flags,
                            std::vector<std::uint8_t>(ll->sll_addr, ll->sll_addr + length)});
    }
    ::freeifaddrs(list);
    const auto chosen = ChooseAdapterAddress(std::move(adapters));
    if (!chosen) {
        if (error)
            *error = "no network interface with a 6-byte hardware address besides loopback";
        return false;
    }
    *address = *chosen;
    return true;
}

}  // namespace platform
