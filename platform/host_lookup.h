#pragma once
// A host name looked up as IPv4, bounded in time and cancellable. The
// system's resolver has no time-out of its own and cannot be interrupted, so
// it runs on a thread of its own that the caller stops waiting for.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace platform {

inline constexpr std::chrono::seconds kHostLookupLimit{5};

// A blocking look-up: the IPv4 address of `host` in network byte order, or
// nothing when it has none.
using HostResolver = std::function<std::optional<std::uint32_t>(const std::string& host)>;

// The system's resolver (getaddrinfo, IPv4 only). An empty name has no address.
std::optional<std::uint32_t> ResolveIpv4(const std::string& host);

struct HostLookup {
    enum Result { kFound, kNotFound, kTimedOut, kCancelled };
    Result result = kNotFound;
    std::uint32_t address = 0;  // network byte order, when found
};

// Runs `resolver` for `host` and waits for it at most `limit`, or until
// `stop` is asked to stop. A look-up given up on finishes on its own thread;
// its answer is dropped.
HostLookup LookUpHost(const std::string& host, std::chrono::milliseconds limit,
                      std::stop_token stop = {}, HostResolver resolver = ResolveIpv4);

}  // namespace platform
