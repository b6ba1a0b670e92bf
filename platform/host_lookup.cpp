/*
 * Runs a blocking resolver on a detached thread and waits on it with a time limit and a stop
 * token. The caller and the thread share a Pending through a shared_ptr, so whichever finishes
 * last frees it. A thread that outlives LookUpHost still has somewhere to write.
 */
#include "platform/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// Shared by the caller, who may stop waiting, and the thread that looks up,
// which finishes on its own.
struct Pending {
    std::mutex mutex;
    // The _any variant is the one whose wait accepts a stop_token.
    std::condition_variable_any done;
    bool finished = false;
    std::optional<std::uint32_t> address;
};

}  // namespace

std::optional<std::uint32_t> ResolveIpv4(const std::string& host) {
    if (host.empty())
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    // Only the first address returned is used; s_addr is already in network byte order.
    const std::uint32_t address =
        reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

HostLookup LookUpHost(const std::string& host, std::chrono::milliseconds limit,
                      std::stop_token stop, HostResolver resolver) {
    HostLookup lookup;
    if (stop.stop_requested()) {
        lookup.result = HostLookup::kCancelled;
        return lookup;
    }
    auto pending = std::make_shared<Pending>();
    try {
        // The host name is captured by copy because the thread may run on after the caller's
        // string is gone.
        std::thread([pending, host, resolver = std::move(resolver)] {
            const std::optional<std::uint32_t> address = resolver(host);
            std::lock_guard lock(pending->mutex);
            pending->address = address;
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return lookup;  // no thread, no look-up
    }
    std::unique_lock lock(pending->mutex);
    // False only when the time ran out or a stop was requested before the resolver finished; a
    // finished look-up without an address keeps the default kNotFound.
    if (!pending->done.wait_for(lock, stop, limit, [&] { return pending->finished; })) {
        lookup.result = stop.stop_requested() ? HostLookup::kCancelled : HostLookup::kTimedOut;
    } else if (pending->address) {
        lookup.result = HostLookup::kFound;
        lookup.address = *pending->address;
    }
    return lookup;
}

}  // namespace platform
