#pragma once
// KeyService over the key-service client library.
#include <functional>

#include "manager/core/key_service.h"

namespace manager {

enum class QueryKind { kModule, kConnection, kProcess };

// Told the library's status of every query that was not cut short, on the
// querying thread (a walk queries on several threads at once): for a caller
// that counts exchanges.
using QueryObserver = std::function<void(QueryKind kind, std::uint32_t status)>;

class LibraryKeyService : public KeyService {
public:
    LibraryKeyService() = default;
    explicit LibraryKeyService(QueryObserver observer) : observer_(std::move(observer)) {}

    std::uint32_t Find(const std::string& vendorId, std::stop_token stop) override;
    std::uint32_t Open(std::uint32_t* handle, std::uint32_t openMode,
                       std::stop_token stop) override;
    keyclient::FindReport LastFind() override;
    unsigned MaxInFlight() override;
    Reply<keyclient::ModuleRecord> QueryModule(std::uint32_t handle, std::uint8_t module,
                                               std::stop_token stop) override;
    Reply<keyclient::ConnectionRecord> QueryConnection(std::uint32_t handle, std::uint8_t module,
                                                       std::uint32_t slot,
                                                       std::stop_token stop) override;
    Reply<std::uint32_t> QueryProcessId(std::uint32_t handle, std::uint8_t module,
                                        std::uint32_t slot, std::uint32_t index,
                                        std::stop_token stop) override;
    keyclient::DeleteOutcome DeleteConnection(std::uint32_t handle, const DisconnectTarget& target,
                                              const AdminCredentials& credentials,
                                              std::stop_token stop) override;

private:
    void Observe(QueryKind kind, std::uint32_t status, const std::stop_token& stop) const;

    QueryObserver observer_;
};

}  // namespace manager
