#pragma once
// The key-service calls the console makes, speaking decoded records, behind
// one small interface so that the walk and the dialogs can be driven by a
// fake in tests.
#include <cstdint>
#include <stop_token>
#include <string>

#include "keyclient/records.h"
#include "keyclient/service_target.h"
#include "manager/core/admin_credentials.h"
#include "manager/core/disconnect_target.h"

namespace manager {

class KeyService {
public:
    virtual ~KeyService() = default;

    // Statuses: 0 for success. The VendorID is as typed (UTF-8).
    virtual std::uint32_t Find(const std::string& vendorId) = 0;
    virtual std::uint32_t Open(std::uint32_t* handle, std::uint32_t openMode) = 0;

    // Where the requests go, as the last Find loaded it.
    virtual keyclient::ServiceTarget Target() = 0;

    // A query that fails reads as a record of zeros. Each ends at once,
    // failed, when `stop` is asked to stop.
    virtual keyclient::ModuleRecord QueryModule(std::uint32_t handle, std::uint8_t module,
                                                std::stop_token stop) = 0;
    virtual keyclient::ConnectionRecord QueryConnection(std::uint32_t handle, std::uint8_t module,
                                                        std::uint32_t slot,
                                                        std::stop_token stop) = 0;
    virtual std::uint32_t QueryProcessId(std::uint32_t handle, std::uint8_t module,
                                         std::uint32_t slot, std::uint32_t index,
                                         std::stop_token stop) = 0;

    virtual keyclient::DeleteOutcome DeleteConnection(std::uint32_t handle,
                                                      const DisconnectTarget& target,
                                                      const AdminCredentials& credentials) = 0;
};

}  // namespace manager
