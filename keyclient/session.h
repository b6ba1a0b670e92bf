#pragma once
// The library's state and operations behind the functions of keyclient.h.
// The program uses one process-wide instance; tests make their own, with
// the seams below.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "keyclient/client_option.h"
#include "keyclient/keyclient.h"
#include "keyclient/net_transport.h"
#include "keyclient/packet.h"
#include "keyclient/request_lock.h"
#include "platform/adapter_address.h"
#include "platform/host_lookup.h"
#include "platform/tick.h"

namespace keyclient {

inline constexpr std::chrono::milliseconds kKeepAliveInterval{90'000};

struct SessionSetup {
    // Where bare configuration file names are looked for, in order (see
    // CNetConfigFile); at least one.
    std::vector<std::string> configFolders;
    // The keep-alive worker's pause between two reports.
    std::chrono::milliseconds keepAliveInterval = kKeepAliveInterval;
    // The client identity's adapter address.
    std::function<bool(platform::HardwareAddress*, std::string*)> adapterAddress;
    // The millisecond tick each request carries.
    std::function<std::uint32_t()> tickCount = platform::TickCount;
    // Looks up a host name of the search list, and how long it may take.
    platform::HostResolver resolveHost = platform::ResolveIpv4;
    std::chrono::milliseconds hostLookupLimit = platform::kHostLookupLimit;

    // The program's own: its directory (unless it is installed among the
    // system's programs), then the user's and the system's configuration
    // folders, the first adapter, 90 seconds.
    static SessionSetup ForProgram();
};

class Session {
public:
    explicit Session(SessionSetup setup);
    // The process-wide instance is never destroyed; any other one stops its
    // keep-alive worker, cutting its exchange short, and waits for it.
    ~Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void UseConfigFile(const std::string& path);
    void InitKeyClient();
    std::uint32_t FindKeyService(const char* vendorId, std::uint32_t* value,
                                 std::stop_token stop = {});
    std::uint32_t OpenKeyService(std::uint32_t* handle, std::uint32_t openMode,
                                 std::stop_token stop = {});
    std::uint32_t QueryModule(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                              std::uint32_t* outLen, std::stop_token stop = {});
    std::uint32_t QueryConnection(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                                  std::uint32_t* outLen, std::uint32_t slot,
                                  std::stop_token stop = {});
    std::uint32_t QueryConnectionProcess(std::uint32_t handle, std::uint8_t module,
                                         std::uint8_t* out, std::uint32_t* outLen,
                                         std::uint32_t slot, std::uint32_t index,
                                         std::stop_token stop = {});
    std::uint32_t DeleteConnection(std::uint32_t handle, std::uint8_t module,
                                   const std::uint8_t* mac, std::uint32_t pid, const char* user,
                                   const char* password, std::stop_token stop = {});
    std::uint32_t SendKeepAlive(std::uint32_t handle, std::uint8_t module,
                                std::stop_token stop = {});
    // What the last FindKeyService tried, and why it failed if it did.
    FindReport LastFind();

    // What the last load read, and the transport's time-out in seconds.
    const CClientOption& Option() const { return option_; }
    // How many queries may be in flight at once, as the last load said.
    std::uint32_t MaxInFlight() const { return maxInFlight_; }
    std::uint32_t TransportTimeout() const { return transport_.TimeoutSeconds(); }

    // True while a keep-alive worker runs.
    bool KeepAliveRunning() const { return !workerStopped_; }

private:
    // Where a request goes: a service's address and port, and the transports.
    struct Endpoint {
        std::uint32_t address = 0;  // network byte order
        std::uint16_t port = 0;     // host byte order
        std::uint16_t protocol = 0;
    };
    // How one exchange ended.
    enum class Exchanged { kAnswered, kNoService, kNoAnswer, kBrokenReply, kCancelled };

    void InitLocked();
    // The target of the next find as the option record names it; the
    // caller holds the request lock.
    ServiceTarget TargetLocked() const;
    // The configured host of the last find, looked up once; kAnswered when
    // `configured_` holds it. The caller holds the request lock.
    FindReport::Failure LookUpConfigured(std::stop_token stop);
    // Where a request other than a find goes: the service that answered the
    // last successful find (or open); without one, the configured host, a
    // broadcast address only for an open. Nothing when there is none.
    std::optional<Endpoint> RequestEndpoint(std::uint32_t command, std::stop_token stop);
    // Builds the request from the command and payload, exchanges it with
    // `to` and wipes every copy of it; the caller holds the request lock.
    // kAnswered: `reply` holds a whole reply of the command's shape.
    Exchanged Exchange(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                       const Endpoint& to, NetMessage* reply, std::stop_token stop);
    // After a whole reply from `to`: a successful find or open names the
    // service that later requests go to. The caller holds the request lock.
    void PinAnswerer(std::uint32_t command, const NetMessage& reply, const Endpoint& to);
    // Exchange under the request lock, with RequestEndpoint and PinAnswerer;
    // a query runs beside up to MaxInFlight others, any other request alone.
    Exchanged Request(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                      NetMessage* reply, std::stop_token stop = {});
    // A request waits for another thread's exchange no longer than it would
    // wait for its own reply.
    RequestLock::Clock::time_point TurnDeadline() const;
    std::uint32_t DataQuery(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                            std::uint8_t* out, std::uint32_t* outLen, std::stop_token stop);
    void StartKeepAliveWorker(std::uint32_t handle, std::uint32_t* status);
    void KeepAliveWorker(std::stop_token stop, std::uint32_t handle);

    const SessionSetup setup_;

    RequestLock requestLock_;
    CClientOption option_;
    std::atomic<std::uint32_t> maxInFlight_{kDefaultMaxInFlight};
    CNetTransport transport_;
    bool initialised_ = false;
    std::string configFile_;
    // Queries that run together look the configured host up once, and read
    // the endpoints below under it; a find or an open, which runs alone,
    // writes them.
    std::mutex endpointLock_;
    // The last find's target, and its look-up once made.
    ServiceTarget target_;
    bool lookedUp_ = false;
    FindReport::Failure lookUpFailure_ = FindReport::kAnswered;
    std::optional<Endpoint> configured_;
    // The service that answered the last successful find or open: every
    // later request goes there, never to a broadcast address.
    std::optional<Endpoint> pinned_;
    // What the last find did; read without waiting for a request that holds
    // the request lock.
    std::mutex reportLock_;
    FindReport lastFind_;

    std::atomic<bool> workerStopped_{true};
    std::mutex workerLock_;
    // Last, so that it stops before anything it uses goes.
    std::jthread worker_;
};

// The process-wide instance behind keyclient.h.
Session& ProcessSession();

}  // namespace keyclient
