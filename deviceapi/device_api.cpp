#include "deviceapi/device_api.h"

#include <utility>

#include "platform/config_folders.h"

namespace deviceapi {

DeviceApiSetup DeviceApiSetup::ForProgram() {
    DeviceApiSetup setup;
    setup.configFolders = platform::ConfigFolders(".", "trelvik");
    return setup;
}

DeviceApi::DeviceApi(DeviceApiSetup setup) : setup_(std::move(setup)) {}

std::uint32_t DeviceApi::EnumDevices(DeviceContext* records, std::uint32_t* size) {
    std::lock_guard lock(lock_);
    return Enumerate(records, size);
}

std::uint32_t DeviceApi::OpenDevice(DeviceContext* context) {
    std::lock_guard lock(lock_);
    return Open(context);
}

std::uint32_t DeviceApi::ExecuteFile(DeviceContext* context, const char* fileName,
                                     const std::uint8_t* input, std::uint32_t inputLength,
                                     std::uint8_t* output, std::uint32_t outputCapacity,
                                     std::uint32_t* returnedLength) {
    std::lock_guard lock(lock_);
    return Execute(context, fileName, input, inputLength, output, outputCapacity, returnedLength);
}

std::optional<Endpoint> DeviceApi::SlotServer(std::uint32_t slotIndex) {
    std::lock_guard lock(lock_);
    if (slotIndex >= slots_.size())
        return std::nullopt;
    return slots_[slotIndex];
}

DeviceApi& ProcessDeviceApi() {
    // Never destroyed, so that a call from another static's destructor
    // still finds it.
    static DeviceApi* const api = new DeviceApi(DeviceApiSetup::ForProgram());
    return *api;
}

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
