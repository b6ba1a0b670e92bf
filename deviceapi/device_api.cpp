/*
 * Each public call holds the instance's mutex for its whole run and, through CallStop, publishes
 * the caller's stop token and a pipe descriptor tied to it, which Until puts in every deadline so
 * that waits end on a stop. The private operations do the work; the free functions forward to one
 * process-wide instance.
 */
#include "deviceapi/device_api.h"

#include <utility>

#include "platform/config_folders.h"
#include "platform/stop_pipe.h"

namespace deviceapi {

// Lends the call's stop to its waits for as long as the call runs.
class DeviceApi::CallStop {
public:
    // The pipe is built from the token before the token is moved into the instance.
    CallStop(DeviceApi* api, std::stop_token stop) : api_(api), pipe_(stop) {
        api_->stop_ = std::move(stop);
        api_->stopFd_ = pipe_.Fd();
    }
    // Cleared at the call's end, so a deadline made outside a call has no stop descriptor (-1).
    ~CallStop() {
        api_->stop_ = {};
        api_->stopFd_ = -1;
    }
    CallStop(const CallStop&) = delete;
    CallStop& operator=(const CallStop&) = delete;

private:
    DeviceApi* api_;
    platform::StopPipe pipe_;
};

DeviceApiSetup DeviceApiSetup::ForProgram() {
    DeviceApiSetup setup;
    setup.configFolders = platform::ConfigFolders(".", "trelvik");
    return setup;
}

DeviceApi::DeviceApi(DeviceApiSetup setup) : setup_(std::move(setup)) {}

CommDeadline DeviceApi::Until(std::uint32_t timeoutMs) const {
    return DeadlineAfter(timeoutMs, stopFd_);
}

std::uint32_t DeviceApi::EnumDevices(DeviceContext* records, std::uint32_t* size,
                                     std::stop_token stop) {
    std::lock_guard lock(lock_);
    // Declared after the lock, so it is destroyed first: the stop state is cleared while the lock
    // is still held, and the next caller never sees a stale descriptor.
    const CallStop callStop(this, std::move(stop));
    return Enumerate(records, size);
}

std::uint32_t DeviceApi::OpenDevice(DeviceContext* context, std::stop_token stop) {
    std::lock_guard lock(lock_);
    const CallStop callStop(this, std::move(stop));
    return Open(context);
}

std::uint32_t DeviceApi::ExecuteFile(DeviceContext* context, const char* fileName,
                                     const std::uint8_t* input, std::uint32_t inputLength,
                                     std::uint8_t* output, std::uint32_t outputCapacity,
                                     std::uint32_t* returnedLength, std::stop_token stop) {
    std::lock_guard lock(lock_);
    const CallStop callStop(this, std::move(stop));
    return Execute(context, fileName, input, inputLength, output, outputCapacity, returnedLength);
}

std::uint32_t DeviceApi::CloseDevice(DeviceContext* context, std::stop_token stop) {
    std::lock_guard lock(lock_);
    const CallStop callStop(this, std::move(stop));
    return Close(context);
}

std::optional<Endpoint> DeviceApi::SlotServer(std::uint32_t slotIndex) {
    std::lock_guard lock(lock_);
    if (slotIndex >= slots_.size())
        return std::nullopt;
    // Copies the endpoint out, so the caller keeps it after the lock is released and a later
    // enumeration refills slots_.
    return slots_[slotIndex];
}

DeviceApi& ProcessDeviceApi() {
    // Never destroyed, so that a call from another static's destructor
    // still finds it.
    static DeviceApi* const api = new DeviceApi(DeviceApiSetup::ForProgram());
    return *api;
}

// A default stop token has no stop state, so these calls are never stopped early.
std::uint32_t EnumDevices(DeviceContext* records, std::uint32_t* size) {
    return ProcessDeviceApi().EnumDevices(records, size);
}

std::uint32_t OpenDevice(DeviceContext* context) {
    return ProcessDeviceApi().OpenDevice(context);
}

std::uint32_t ExecuteFile(DeviceContext* context, const char* fileName, const std::uint8_t* input,
                          std::uint32_t inputLength, std::uint8_t* output,
                          std::uint32_t outputCapacity, std::uint32_t* returnedLength) {
    return ProcessDeviceApi().ExecuteFile(context, fileName, input, inputLength, output,
                                          outputCapacity, returnedLength);
}

std::uint32_t CloseDevice(DeviceContext* context) {
    return ProcessDeviceApi().CloseDevice(context);
}

}  // namespace deviceapi
