#pragma once
// The library's state and operations behind the functions of orvik4.h. The
// program uses one process-wide instance; tests may make their own, with a
// configuration file and time-outs of their choosing.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "deviceapi/common/netcomm.h"
#include "deviceapi/net_config.h"
#include "deviceapi/orvik4.h"

namespace deviceapi {

inline constexpr std::size_t kDeviceSlots = 127;
// Servers an enumeration asks, all at once: as many as the table has slots,
// so that a few dozen answers that come first do not keep a later server
// out.
inline constexpr std::size_t kMaxServers = kDeviceSlots;

// Session handle words have the top bit set; a closed record's never has.
inline constexpr std::uint32_t kSessionHandleBit = 0x80000000;

// How long each step may take. An exchange's time covers its connect, its
// request and its whole reply.
struct DeviceTimeouts {
    std::uint32_t discoverySendMs = 1000;
    std::uint32_t discoveryQuietMs = 1000;   // the collection ends after this long without a reply
    std::uint32_t discoveryLimitMs = 10000;  // and in any case after this long
    std::uint32_t nameLookUpMs = 5000;       // a HOSTADDR that is a name
    std::uint32_t enumerateMs = 5000;        // all servers together
    std::uint32_t openMs = 5000;
    std::uint32_t executeMs = 10000;
    std::uint32_t closeMs = 5000;
};

struct ServerReply;

struct DeviceApiSetup {
    // Where "qv7cli.ini" is looked for at every enumeration, in order; the
    // first folder that has one gives it.
    std::vector<std::string> configFolders = {"."};
    DeviceTimeouts timeouts;

    // The program's own: the current directory, then the user's and the
    // system's configuration folders.
    static DeviceApiSetup ForProgram();
};

class DeviceApi {
public:
    explicit DeviceApi(DeviceApiSetup setup = {});
    DeviceApi(const DeviceApi&) = delete;
    DeviceApi& operator=(const DeviceApi&) = delete;

    // As the functions of orvik4.h. Once `stop` is asked to stop, the wait in
    // hand and every later one of the call end at once: EnumDevices gives 18
    // (no device) without asking the servers it found, OpenDevice 774,
    // ExecuteFile 774 and ends the session (its answer may still come),
    // CloseDevice releases the session without waiting for the server.
    std::uint32_t EnumDevices(DeviceContext* records, std::uint32_t* size,
                              std::stop_token stop = {});
    std::uint32_t OpenDevice(DeviceContext* context, std::stop_token stop = {});
    std::uint32_t ExecuteFile(DeviceContext* context, const char* fileName,
                              const std::uint8_t* input, std::uint32_t inputLength,
                              std::uint8_t* output, std::uint32_t outputCapacity,
                              std::uint32_t* returnedLength, std::stop_token stop = {});
    std::uint32_t CloseDevice(DeviceContext* context, std::stop_token stop = {});

    // The server that listed the record of this slot in the last
    // enumeration; nothing for a slot it did not fill.
    std::optional<Endpoint> SlotServer(std::uint32_t slotIndex);

private:
    // An open device. A broken session has lost its connection: its replies
    // can no longer be matched to its requests.
    struct Session {
        std::uint32_t slotIndex = 0;
        CommSocket connection;
        bool broken = false;
        std::uint8_t sessionId[4] = {};
        std::uint8_t key[8] = {};
    };
    struct Collection;

    // A call's stop, as its waits watch it.
    class CallStop;

    // With the lock held: the deadline `timeoutMs` from now, which the
    // caller's stop ends early.
    CommDeadline Until(std::uint32_t timeoutMs) const;
    std::uint32_t Enumerate(DeviceContext* records, std::uint32_t* size);
    int Discover(const EnumerationPlan& plan, const std::uint8_t* target, Collection* found);
    void EnumerateServers(std::uint32_t callerSize, const NetConfig& config, Collection* found);
    void TakeRecords(const ServerReply& reply, std::uint32_t callerSize, Collection* found);
    std::uint32_t RefreshContext(DeviceContext* context);
    std::uint32_t Open(DeviceContext* context);
    std::uint32_t Execute(DeviceContext* context, const char* fileName, const std::uint8_t* input,
                          std::uint32_t inputLength, std::uint8_t* output,
                          std::uint32_t outputCapacity, std::uint32_t* returnedLength);
    std::uint32_t Close(DeviceContext* context);
    // Says goodbye to the server when the connection is still good, then
    // forgets the session.
    void Release(std::map<std::uint32_t, Session>::iterator session);
    std::uint32_t NewSessionHandle();

    const DeviceApiSetup setup_;
    // One caller at a time; held no longer than the call's time-outs.
    std::mutex lock_;
    std::vector<Endpoint> slots_;  // the server of each device of the last enumeration
    std::map<std::uint32_t, Session> sessions_;
    std::uint32_t lastHandle_ = 0;
    // The stop of the call in hand.
    std::stop_token stop_;
    int stopFd_ = -1;
};

// The process-wide instance behind orvik4.h.
DeviceApi& ProcessDeviceApi();

}  // namespace deviceapi
