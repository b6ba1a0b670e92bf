#pragma once
// DeviceConnection: the one owner of the console's open device. It lists
// the devices, opens one, runs program files on it and closes it when it
// goes, writing the connection sequence's trace lines on the way. The
// console's window, its pages and `trelvikctl` all go through it. Not
// thread-safe: one thread uses it at a time (the console's worker). Every
// call that waits on the network takes a stop token: once it is asked to
// stop, the call ends at once and an open session closes.
#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "deviceapi/device_api.h"
#include "deviceapi/orvik4.h"
#include "testconsole/core/execute_script.h"
#include "testconsole/session/file_run.h"

namespace testconsole {

// A device of the last enumeration as the console shows it.
struct ListedDevice {
    std::uint32_t slot = 0;
    std::uint32_t version = 0;
    std::string identifier;  // DeviceIdentifier of its answer-to-reset
    std::string server;      // "address:port"; empty when not known
    std::array<std::uint8_t, 64> atr{};
};

// A device the user chose: its server and answer-to-reset, which outlive
// the slot index of one enumeration.
struct DeviceChoice {
    std::string server;
    std::array<std::uint8_t, 64> atr{};

    static DeviceChoice Of(const ListedDevice& device) { return {device.server, device.atr}; }
    bool operator==(const DeviceChoice&) const = default;
};

// How a connection sequence ended.
struct ConnectOutcome {
    std::uint32_t result = deviceapi::kDeviceNotFound;  // 0: the device is open
    std::vector<ListedDevice> devices;                  // none when nothing was found
    int open = -1;                                      // the open one among them

    const ListedDevice* OpenDevice() const { return open >= 0 ? &devices[open] : nullptr; }
    // The message a failed sequence shows: string 102 or 103; empty when open.
    std::string FailureMessage() const;
};

class DeviceConnection {
public:
    explicit DeviceConnection(deviceapi::DeviceApi& api = deviceapi::ProcessDeviceApi());
    // Closes the open device.
    ~DeviceConnection();
    DeviceConnection(const DeviceConnection&) = delete;
    DeviceConnection& operator=(const DeviceConnection&) = delete;

    // One enumeration with room for every record the device API keeps, so
    // that no size query is needed first. Returns EnumDevices' result; the
    // records listed are kept (none on a failure). Closes what was open.
    std::uint32_t Enumerate(std::stop_token stop = {});

    // The connection sequence: closes what is open, enumerates and opens the
    // chosen device when this enumeration lists it, else the first.
    ConnectOutcome Connect(const std::optional<DeviceChoice>& choice = std::nullopt,
                           std::stop_token stop = {});

    // One execute of a checked file name and parameter text on the open
    // device: input bytes as the execute page makes them, the file name in
    // code page 936, with the page's trace lines of the run and of a status.
    FileRun Run(const std::string& fileName, const std::string& parameters,
                std::stop_token stop = {});
    // One line of a script, with every trace line the page writes for a run.
    FileRun RunScriptStep(const ScriptStep& step, std::stop_token stop = {});

    // Closes the open device and lets the records go.
    void Close(std::stop_token stop = {});

    bool IsOpen() const { return open_ != nullptr; }
    // A run ended the open device's session (a time-out or a lost
    // connection): nothing more runs on it until the next Connect.
    bool MustReconnect() const { return mustReconnect_; }
    // The devices of the last enumeration, in its order.
    std::vector<ListedDevice> Devices();

private:
    // Closes the open device and lets the records go; false when none were held.
    bool Release(std::stop_token stop);

    deviceapi::DeviceApi& api_;
    std::vector<deviceapi::DeviceContext> records_;
    deviceapi::DeviceContext* open_ = nullptr;  // one of records_
    bool mustReconnect_ = false;
};

}  // namespace testconsole
