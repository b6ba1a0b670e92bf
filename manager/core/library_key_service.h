#pragma once
// KeyService over the key-service client library.
#include "manager/core/key_service.h"

namespace manager {

class LibraryKeyService : public KeyService {
public:
    std::uint32_t Find(const std::string& vendor_id) override;
    std::uint32_t Open(std::uint32_t* handle, std::uint32_t open_mode) override;
    keyclient::ServiceTarget Target() override;
    std::uint32_t QueryModule(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                              std::uint32_t* out_len, std::stop_token stop) override;
    std::uint32_t QueryConnection(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                                  std::uint32_t* out_len, std::uint32_t slot,
                                  std::stop_token stop) override;
    std::uint32_t QueryConnectionProcess(std::uint32_t handle, std::uint8_t module,
                                         std::uint8_t* out, std::uint32_t* out_len,
                                         std::uint32_t slot, std::uint32_t index,
                                         std::stop_token stop) override;
    std::uint32_t DeleteConnection(std::uint32_t handle, const DisconnectTarget& target,
                                   const AdminCredentials& credentials) override;
};

}  // namespace manager
