#pragma once
// The key-service calls the console makes, behind one small interface so
// that the walk and the dialogs can be driven by a fake in tests.
#include <cstdint>
#include <stop_token>
#include <string>

#include "keyclient/keyclient.h"
#include "manager/core/admin_credentials.h"
#include "manager/core/disconnect_target.h"

namespace manager {

// The query replies' data never exceed this (a 512-byte reply less headers).
inline constexpr std::size_t kReplyBufferBytes = 512;

class KeyService {
public:
    virtual ~KeyService() = default;

    // The VendorID as typed (UTF-8).
    virtual std::uint32_t Find(const std::string& vendor_id) = 0;
    virtual std::uint32_t Open(std::uint32_t* handle, std::uint32_t open_mode) = 0;

    // Where the requests go, as the last Find loaded it.
    virtual keyclient::ServiceTarget Target() = 0;

    // `out` holds kReplyBufferBytes. A query ends at once, failed, when
    // `stop` is asked to stop.
    virtual std::uint32_t QueryModule(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                                      std::uint32_t* out_len, std::stop_token stop) = 0;
    virtual std::uint32_t QueryConnection(std::uint32_t handle, std::uint8_t module,
                                          std::uint8_t* out, std::uint32_t* out_len,
                                          std::uint32_t slot, std::stop_token stop) = 0;
    virtual std::uint32_t QueryConnectionProcess(std::uint32_t handle, std::uint8_t module,
                                                 std::uint8_t* out, std::uint32_t* out_len,
                                                 std::uint32_t slot, std::uint32_t index,
                                                 std::stop_token stop) = 0;

    virtual std::uint32_t DeleteConnection(std::uint32_t handle, const DisconnectTarget& target,
                                           const AdminCredentials& credentials) = 0;
};

}  // namespace manager
