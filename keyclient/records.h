#pragma once
// What the management requests answer, decoded once from the reply's data
// into the values the console shows and acts on.
#include <cstdint>
#include <span>

#include "platform/adapter_address.h"

namespace keyclient {

// A module, as QueryModule describes it.
struct ModuleRecord {
    std::uint8_t openMode = 0;  // nonzero: opened shared; 0: opened private
    std::uint32_t currentConnections = 0;
    std::uint32_t maxConnections = 0;
};

// A client connection slot of a module, as QueryConnection describes it.
struct ConnectionRecord {
    platform::HardwareAddress adapterAddress{};
    std::uint32_t lastConnectTime = 0;  // seconds since 1970-01-01 00:00 UTC
    std::uint32_t processCount = 0;     // processes sharing the connection
    std::uint8_t useState = 0;          // 0: the slot is not in use
};

// Read the data bytes a reply brought. A byte that did not come reads as 0,
// as it does in a buffer cleared before the query; bytes past a record are
// not read.
ModuleRecord DecodeModuleData(std::span<const std::uint8_t> data);
ConnectionRecord DecodeConnectionData(std::span<const std::uint8_t> data);
std::uint32_t DecodeProcessData(std::span<const std::uint8_t> data);  // the process id

// What the key service made of a DeleteConnection.
struct DeleteOutcome {
    std::uint32_t status = 0;

    bool Deleted() const;   // KS_DELETED
    bool BadLogin() const;  // KS_BAD_LOGIN: wrong user name or password
};

}  // namespace keyclient
