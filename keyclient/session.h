#pragma once
// The library's state and operations behind the functions of keyclient.h.
// The program uses one process-wide instance; tests make their own, with
// the seams below.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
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
    std::uint32_t FindKeyService(const char* vendorId, std::uint32_t* value);
    std::uint32_t OpenKeyService(std::uint32_t* handle, std::uint32_t openMode);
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
                                   const char* password);
    std::uint32_t SendKeepAlive(std::uint32_t handle, std::uint8_t module,
                                std::stop_token stop = {});
    // Where requests go, as the last FindKeyService loaded it.
    ServiceTarget RequestTarget();

    // What the last load read, and the transport's time-out in seconds.
    const CClientOption& Option() const { return option_; }
    std::uint32_t TransportTimeout() const { return transport_.TimeoutSeconds(); }

    // True while a keep-alive worker runs.
    bool KeepAliveRunning() const { return !workerStopped_; }

private:
    void InitLocked();
    // The target of the next request as the option record names it; the
    // caller holds the request lock.
    ServiceTarget TargetLocked() const;
    // Completes the shared request buffer's header, sends it and checks the
    // reply; the caller holds the request lock. False when no usable reply
    // came.
    bool ExchangeRequest(NetMessage* message, std::stop_token stop);
    // Writes the command and payload into the shared buffer, exchanges it
    // and wipes every copy of the request; the caller holds the request lock.
    bool Exchange(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                  NetMessage* reply, std::stop_token stop);
    // Exchange under the request lock.
    bool Request(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                 NetMessage* reply, std::stop_token stop = {});
    std::uint32_t DataQuery(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                            std::uint8_t* out, std::uint32_t* outLen, std::stop_token stop);
    void StartKeepAliveWorker(std::uint32_t handle, std::uint32_t* status);
    void KeepAliveWorker(std::stop_token stop, std::uint32_t handle);

    const SessionSetup setup_;

    RequestLock requestLock_;
    struct {
        std::uint8_t packet[kRequestCapacity] = {};
        std::size_t payloadLength = 0;
    } request_;
    CClientOption option_;
    CNetTransport transport_;
    bool initialised_ = false;
    std::string configFile_;
    // The target as the last find loaded it; read without waiting for a
    // request that holds the request lock.
    std::mutex targetLock_;
    ServiceTarget loadedTarget_;

    std::atomic<bool> workerStopped_{true};
    std::mutex workerLock_;
    // Last, so that it stops before anything it uses goes.
    std::jthread worker_;
};

// The process-wide instance behind keyclient.h.
Session& ProcessSession();

}  // namespace keyclient
