#pragma once
// Device client API of the test console: finds device servers, lists their
// key devices and runs program files on an opened device. Every call blocks
// for at most its network time-outs and returns one of the codes below or a
// status passed through from the device server.
#include <cstdint>

namespace deviceapi {

// Result codes. Any other non-zero value is the device server's own status.
inline constexpr std::uint32_t kDeviceOk = 0;
inline constexpr std::uint32_t kDeviceInvalid = 2;           // argument, context or pointer
inline constexpr std::uint32_t kDeviceStartupFailed = 3;     // network start-up
inline constexpr std::uint32_t kDeviceBufferTooSmall = 17;   // size holds the bytes needed
inline constexpr std::uint32_t kDeviceNotFound = 18;         // size set to 0
inline constexpr std::uint32_t kDeviceExchangeFailed = 774;  // 0x306
inline constexpr std::uint32_t kDeviceExecuteTimeout = 804;  // 0x324
// Codes of the socket layer that EnumDevices may pass on from discovery.
inline constexpr std::uint32_t kDeviceWaitTimeout = 258;
inline constexpr std::uint32_t kDeviceSocketFailed = 0xFFFFFFFF;

// Handle word values with a meaning of their own.
inline constexpr std::uint32_t kHandleClosed = 0;
inline constexpr std::uint32_t kHandleInvalid = 0xFFFFFFFF;

// One device record, 92 bytes, laid out as the device server sends it.
struct DeviceContext {
    std::uint32_t dwSlotIndex;      // position in the last enumeration
    std::uint32_t dwDeviceVersion;  // version code of the on-chip system, e.g. 0x20001 = 2.1
    std::uint32_t dwHandle;         // 0 closed; the session while open
    std::uint8_t bReserved1[12];
    std::uint8_t bAtr[64];  // ISO/IEC 7816-3 answer-to-reset, TS first
    std::uint8_t bReserved2[4];
};
static_assert(sizeof(DeviceContext) == 92, "the record is 92 bytes on the wire");

inline constexpr std::uint32_t kDeviceRecordSize = sizeof(DeviceContext);

// Reads "qv7cli.ini" from the current directory (else from the user's or the
// system's configuration folder), finds the servers and lists their devices.
// Call with records null and *size 0 to learn the size (result 17 with the
// bytes needed, or 18), then again with a buffer of that many bytes.
std::uint32_t EnumDevices(DeviceContext* records, std::uint32_t* size);

// Opens the device of the record. A record whose handle word is 0 (closed
// before) is refreshed first from a new enumeration's first record.
std::uint32_t OpenDevice(DeviceContext* context);

// Runs the 4-character program file with the input bytes. On success writes
// at most outputCapacity bytes to output and the device's result length
// (which may be larger) to *returnedLength; on a device status leaves them.
std::uint32_t ExecuteFile(DeviceContext* context, const char* fileName, const std::uint8_t* input,
                          std::uint32_t inputLength, std::uint8_t* output,
                          std::uint32_t outputCapacity, std::uint32_t* returnedLength);

// Releases the session and sets the handle word to 0, whether or not the
// server answers.
std::uint32_t CloseDevice(DeviceContext* context);

}  // namespace deviceapi
