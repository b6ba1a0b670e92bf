#pragma once
// The key-service calls the console makes, speaking decoded records, behind
// one small interface so that the walk and the dialogs can be driven by a
// fake in tests.
#include <cstdint>
#include <stop_token>
#include <string>

#include "keyclient/keyclient.h"
#include "keyclient/records.h"
#include "keyclient/service_target.h"
#include "manager/core/admin_credentials.h"
#include "manager/core/disconnect_target.h"

namespace manager {

// A query's answer: the status (0 for success, keyclient::KS_ERR_EXCHANGE
// when no reply came, else the service's own) and the record, all zeros
// unless a reply brought it.
template <typename Record>
struct Reply {
    std::uint32_t status = keyclient::KS_ERR_EXCHANGE;
    Record record{};
};

class KeyService {
public:
    virtual ~KeyService() = default;

    // Statuses: 0 for success. The VendorID is as typed (UTF-8). Each call
    // ends at once, failed, when `stop` is asked to stop.
    virtual std::uint32_t Find(const std::string& vendorId, std::stop_token stop) = 0;
    virtual std::uint32_t Open(std::uint32_t* handle, std::uint32_t openMode,
                               std::stop_token stop) = 0;

    // What the last Find tried, and why it failed if it did.
    virtual keyclient::FindReport LastFind() = 0;

    // How many queries a walk may have in flight at once (1: one after
    // another). The queries must then be safe to call from several threads.
    virtual unsigned MaxInFlight() { return 1; }

    // Each ends at once, failed, when `stop` is asked to stop.
    virtual Reply<keyclient::ModuleRecord> QueryModule(std::uint32_t handle, std::uint8_t module,
                                                       std::stop_token stop) = 0;
    virtual Reply<keyclient::ConnectionRecord> QueryConnection(std::uint32_t handle,
                                                               std::uint8_t module,
                                                               std::uint32_t slot,
                                                               std::stop_token stop) = 0;
    virtual Reply<std::uint32_t> QueryProcessId(std::uint32_t handle, std::uint8_t module,
                                                std::uint32_t slot, std::uint32_t index,
                                                std::stop_token stop) = 0;

    virtual keyclient::DeleteOutcome DeleteConnection(std::uint32_t handle,
                                                      const DisconnectTarget& target,
                                                      const AdminCredentials& credentials,
                                                      std::stop_token stop) = 0;
};

}  // namespace manager
