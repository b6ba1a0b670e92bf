/*
 * Free-function forms of the enumeration and naming steps. They work on a caller's vector of
 * records and go to the process-wide device API, with no stop token.
 */
#include "testconsole/session/device_list.h"

#include <cstdio>

#include "deviceapi/atr_identifier.h"
#include "deviceapi/device_api.h"

namespace testconsole {

std::uint32_t EnumerateDevices(std::vector<deviceapi::DeviceContext>* records) {
    records->assign(deviceapi::kDeviceSlots, deviceapi::DeviceContext{});
    std::uint32_t size = static_cast<std::uint32_t>(records->size() * deviceapi::kDeviceRecordSize);
    const std::uint32_t result = deviceapi::EnumDevices(records->data(), &size);
    // The count kept is the bytes EnumDevices reports divided by the record size; a failure leaves
    // the vector empty.
    records->resize(result == deviceapi::kDeviceOk ? size / deviceapi::kDeviceRecordSize : 0);
    return result;
}

std::string DeviceIdentifier(const deviceapi::DeviceContext& record) {
    char identifier[9];
    std::string text(identifier, deviceapi::ReadAtrIdentifier(record.bAtr, identifier));
    for (char& c : text) {
        if (c < 0x20 || c > 0x7E)
            c = '?';
    }
    return text;
}

std::string DeviceServerText(const deviceapi::DeviceContext& record) {
    // The server is printed as four dotted decimal bytes, a colon and the port.
    const auto server = deviceapi::ProcessDeviceApi().SlotServer(record.dwSlotIndex);
    if (!server)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", server->address[0], server->address[1],
                  server->address[2], server->address[3], server->port);
    return text;
}

}  // namespace testconsole
